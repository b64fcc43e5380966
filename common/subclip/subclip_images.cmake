# The subclip editor's buttons: drawn at build time into gdk-pixbuf inline
# data (compiled into veltrox_common) and PNG copies for the pixmaps folders
# of the programs that open the editor.
set(subclip_images_dir ${CMAKE_CURRENT_BINARY_DIR}/subclip)
set(subclip_images_pngs)
foreach(name goto_markin goto_markout markin markout one_sec_minus one_sec_plus play pause
             speed_down speed_up step_back step_forward add_new save undo delete)
  list(APPEND subclip_images_pngs ${subclip_images_dir}/pixmaps/subclip_${name}.png)
endforeach()
veltrox_pictures(GENERATOR subclip_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/subclip/gen/subclip_images_gen.cpp
                 OUTPUT ${subclip_images_dir}/subclip_images_pixdata.inc
                 TARGET veltrox_common PNGS ${subclip_images_pngs})
foreach(program VeltroxPlayer2UI VeltroxPlayerUI VeltroxIngestUI VeltroxSrvUI)
  install(FILES ${subclip_images_pngs} DESTINATION share/${program}/pixmaps)
endforeach()
