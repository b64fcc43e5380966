# Seven-segment glyphs of the LCD and LED time displays: drawn at build time
# by a small cairo program into gdk-pixbuf inline data (compiled into
# veltrox_common) and PNG copies (installed into the programs' pixmaps folders).
set(lcd_images_dir ${CMAKE_CURRENT_BINARY_DIR}/ui_lcd_images)
set(lcd_images_pngs)
foreach(glyph 0 1 2 3 4 5 6 7 8 9 colon)
  list(APPEND lcd_images_pngs ${lcd_images_dir}/pixmaps/lcd1_${glyph}.png)
endforeach()
foreach(glyph 0 1 2 3 4 5 6 7 8 9 colon space minus)
  list(APPEND lcd_images_pngs ${lcd_images_dir}/pixmaps/led1_${glyph}.png)
endforeach()
veltrox_pictures(GENERATOR lcd_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ui_lcd_images/gen/lcd_images_gen.cpp
                 OUTPUT ${lcd_images_dir}/lcd_images_pixdata.h
                 TARGET veltrox_common PNGS ${lcd_images_pngs})

# Every program registers "<prefix>/share/<program>/pixmaps/" at start-up;
# the ones with a clock or a VTR panel get the glyphs beside it.
foreach(program VeltroxPlayer2UI VeltroxPlayerUI VeltroxIngestUI VeltroxTmplUI VeltroxSrvUI
                VeltroxMatteCreatorUI)
  install(DIRECTORY DESTINATION share/${program}/pixmaps)
endforeach()
foreach(program VeltroxPlayer2UI VeltroxPlayerUI VeltroxIngestUI)
  install(FILES ${lcd_images_pngs} DESTINATION share/${program}/pixmaps)
endforeach()
