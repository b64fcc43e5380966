# Seven-segment glyphs of the LCD and LED time displays: drawn at build time
# by a small cairo program into gdk-pixbuf inline data (compiled into
# veltrox_common) and PNG copies (installed into the programs' pixmaps folders).
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
add_executable(lcd_images_gen ${CMAKE_CURRENT_SOURCE_DIR}/ui_lcd_images/gen/lcd_images_gen.cpp)
target_link_libraries(lcd_images_gen PRIVATE PkgConfig::CAIRO)

set(lcd_images_dir ${CMAKE_CURRENT_BINARY_DIR}/ui_lcd_images)
set(lcd_images_header ${lcd_images_dir}/lcd_images_pixdata.h)
set(lcd_images_pngs)
foreach(glyph 0 1 2 3 4 5 6 7 8 9 colon)
  list(APPEND lcd_images_pngs ${lcd_images_dir}/pixmaps/lcd1_${glyph}.png)
endforeach()
foreach(glyph 0 1 2 3 4 5 6 7 8 9 colon space minus)
  list(APPEND lcd_images_pngs ${lcd_images_dir}/pixmaps/led1_${glyph}.png)
endforeach()

add_custom_command(
  OUTPUT ${lcd_images_header} ${lcd_images_pngs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${lcd_images_dir}/pixmaps
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:lcd_images_gen> ${lcd_images_header} ${lcd_images_dir}/pixmaps
  DEPENDS lcd_images_gen
  COMMENT "Drawing the LCD and LED glyphs")
target_sources(veltrox_common PRIVATE ${lcd_images_header})
target_include_directories(veltrox_common PRIVATE ${CMAKE_CURRENT_BINARY_DIR})

# Every program registers "<prefix>/share/<program>/pixmaps/" at start-up;
# the ones with a clock or a VTR panel get the glyphs beside it.
foreach(program VeltroxPlayer2UI VeltroxPlayerUI VeltroxIngestUI VeltroxTmplUI VeltroxSrvUI
                VeltroxMatteCreatorUI)
  install(DIRECTORY DESTINATION share/${program}/pixmaps)
endforeach()
foreach(program VeltroxPlayer2UI VeltroxPlayerUI VeltroxIngestUI)
  install(FILES ${lcd_images_pngs} DESTINATION share/${program}/pixmaps)
endforeach()
