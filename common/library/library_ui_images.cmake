# The library pane's toolbar pictures and capacity gauge sheet, drawn at
# build time into inline data compiled into veltrox_common.
set(library_ui_images_dir ${CMAKE_CURRENT_BINARY_DIR}/library_ui_images)
veltrox_pictures(GENERATOR library_ui_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/library/gen/library_ui_images_gen.cpp
                 OUTPUT ${library_ui_images_dir}/library_ui_images_pixdata.h
                 TARGET veltrox_common)
