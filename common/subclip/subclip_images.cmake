# The subclip editor's buttons, drawn at build time.
set(subclip_images_dir ${CMAKE_CURRENT_BINARY_DIR}/subclip)
veltrox_pictures(GENERATOR subclip_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/subclip/gen/subclip_images_gen.cpp
                 OUTPUT ${subclip_images_dir}/subclip_images_pixdata.inc
                 TARGET veltrox_common)
