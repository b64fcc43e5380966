# The buttons of the settings panel and the audio-map editor: drawn at build
# time into gdk-pixbuf inline data (compiled into veltrox_common) and PNG
# copies for the pixmaps folders of the programs that show them.
set(settings_images_dir ${CMAKE_CURRENT_BINARY_DIR}/settings)
set(settings_images_pngs ${settings_images_dir}/pixmaps/settings_image_amap_presets.png
                         ${settings_images_dir}/pixmaps/settings_image_change_settings.png)
veltrox_pictures(GENERATOR settings_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/settings/gen/settings_images_gen.cpp
                 OUTPUT ${settings_images_dir}/settings_images_pixdata.h
                 TARGET veltrox_common PNGS ${settings_images_pngs})
foreach(program VeltroxPlayer2UI VeltroxPlayerUI VeltroxIngestUI VeltroxSrvUI)
  install(FILES ${settings_images_pngs} DESTINATION share/${program}/pixmaps)
endforeach()
