# The VTR panel's lamps and eject button, drawn at build time.
set(vtr_images_dir ${CMAKE_CURRENT_BINARY_DIR}/ui_vtr)
veltrox_pictures(GENERATOR ui_vtr_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ui_vtr/gen/ui_vtr_images_gen.cpp
                 OUTPUT ${vtr_images_dir}/ui_vtr_images_pixdata.inc
                 TARGET veltrox_common)
