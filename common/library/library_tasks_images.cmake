# The transfer and transcoder task windows' buttons and icons, drawn at build
# time into inline data compiled into veltrox_common.
set(library_tasks_images_dir ${CMAKE_CURRENT_BINARY_DIR}/library_tasks_images)
veltrox_pictures(GENERATOR library_tasks_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/library/gen/library_tasks_images_gen.cpp
                 OUTPUT ${library_tasks_images_dir}/library_tasks_images_pixdata.h
                 TARGET veltrox_common)
