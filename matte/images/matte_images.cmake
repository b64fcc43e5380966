# The program's icons: drawn at build time by a small cairo program into
# gdk-pixbuf inline data (compiled into the matte library through
# ui_images.cpp) and PNG copies (installed into the program's pixmaps folder).
set(matte_images_dir ${CMAKE_CURRENT_BINARY_DIR}/images)
veltrox_pictures(GENERATOR matte_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/images/matte_images_gen.cpp
                 OUTPUT ${matte_images_dir}/matte_images_pixdata.inc
                 TARGET matte)
install(DIRECTORY ${matte_images_dir}/pixmaps/ DESTINATION share/VeltroxMatteCreatorUI/pixmaps
        FILES_MATCHING PATTERN "*.png")
