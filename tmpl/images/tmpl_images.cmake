# The logo and window icons: drawn at build time by a small cairo program into
# gdk-pixbuf inline data (compiled into the tmpl library through
# ui_images.cpp) and PNG copies (installed into the program's pixmaps folder).
set(tmpl_images_dir ${CMAKE_CURRENT_BINARY_DIR}/images)
veltrox_pictures(GENERATOR tmpl_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/images/tmpl_images_gen.cpp
                 OUTPUT ${tmpl_images_dir}/tmpl_images_pixdata.inc
                 TARGET tmpl)
install(DIRECTORY ${tmpl_images_dir}/pixmaps/ DESTINATION share/VeltroxTmplUI/pixmaps
        FILES_MATCHING PATTERN "*.png")
