# The window's and the rows' pictures: sprite sheets of four view columns,
# the logo and icons, drawn at build time by a small cairo program into
# gdk-pixbuf inline data (compiled into the srv library through
# ui_images.cpp) and PNG copies (installed into the program's pixmaps folder).
set(srv_images_dir ${CMAKE_CURRENT_BINARY_DIR}/images)
veltrox_pictures(GENERATOR srv_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/images/srv_images_gen.cpp
                 OUTPUT ${srv_images_dir}/srv_images_pixdata.inc
                 TARGET srv)
install(DIRECTORY ${srv_images_dir}/pixmaps/ DESTINATION share/VeltroxSrvUI/pixmaps
        FILES_MATCHING PATTERN "*.png")
