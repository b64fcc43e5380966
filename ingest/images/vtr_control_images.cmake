# The VTR control panel's knob and ADD button, drawn at build time.
veltrox_pictures(GENERATOR vtr_control_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/images/vtr_control_images_gen.cpp
                 OUTPUT ${ingest_images_dir}/vtr_control_images_pixdata.inc
                 TARGET ingest)
