# The main window's pictures: drawn at build time by a small cairo program
# into gdk-pixbuf inline data (compiled into the player2 library through
# ui_images.cpp) and PNG copies (installed into the program's pixmaps folder).
set(player2_images_dir ${CMAKE_CURRENT_BINARY_DIR}/images)
veltrox_pictures(GENERATOR player2_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/images/player2_images_gen.cpp
                 OUTPUT ${player2_images_dir}/player2_images_pixdata.inc
                 TARGET player2)
install(DIRECTORY ${player2_images_dir}/pixmaps/ DESTINATION share/VeltroxPlayer2UI/pixmaps
        FILES_MATCHING PATTERN "*.png")
