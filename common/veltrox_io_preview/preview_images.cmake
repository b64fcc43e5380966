# The pair buttons of the NDI preview: drawn at build time into gdk-pixbuf
# inline data (compiled into veltrox_common) and PNG copies.
set(preview_images_dir ${CMAKE_CURRENT_BINARY_DIR}/veltrox_io_preview)
veltrox_pictures(GENERATOR preview_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/veltrox_io_preview/gen/preview_images_gen.cpp
                 OUTPUT ${preview_images_dir}/preview_images_pixdata.h
                 TARGET veltrox_common)
