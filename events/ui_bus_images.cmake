# The pictures of the event item dialog and its metadata tree: drawn at build
# time into gdk-pixbuf inline data compiled into veltrox_events, with PNG
# copies for the pixmaps folders of the programs that show them.
set(ui_bus_images_dir ${CMAKE_CURRENT_BINARY_DIR}/ui_bus_images)
set(ui_bus_images_pngs)
foreach(image metatree_image_assets metatree_image_global_vars metatree_image_meta_template
              metatree_image_meta_global metatree_image_template ui_bus_image_amap
              ui_bus_image_aamp ui_bus_image_logo)
  list(APPEND ui_bus_images_pngs ${ui_bus_images_dir}/pixmaps/${image}.png)
endforeach()
veltrox_pictures(GENERATOR ui_bus_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/gen/ui_bus_images_gen.cpp
                 OUTPUT ${ui_bus_images_dir}/ui_bus_images_pixdata.h
                 TARGET veltrox_events PNGS ${ui_bus_images_pngs})
foreach(program VeltroxPlayer2UI VeltroxPlayerUI)
  install(FILES ${ui_bus_images_pngs} DESTINATION share/${program}/pixmaps)
endforeach()
