# The main window's pictures: drawn at build time by a small cairo program
# into gdk-pixbuf inline data (compiled into the player library through
# ui_images.cpp) and PNG copies (installed into the program's pixmaps folder).
set(player_images_dir ${CMAKE_CURRENT_BINARY_DIR}/images)
veltrox_pictures(GENERATOR player_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/images/player_images_gen.cpp
                 OUTPUT ${player_images_dir}/player_images_pixdata.inc
                 TARGET player)
install(DIRECTORY ${player_images_dir}/pixmaps/ DESTINATION share/VeltroxPlayerUI/pixmaps
        FILES_MATCHING PATTERN "*.png")
