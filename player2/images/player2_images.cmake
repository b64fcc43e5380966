# The main window's pictures: drawn at build time by a small cairo program
# into gdk-pixbuf inline data (compiled into the player2 library through
# ui_images.cpp) and PNG copies (installed into the program's pixmaps folder).
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
add_executable(player2_images_gen ${CMAKE_CURRENT_SOURCE_DIR}/images/player2_images_gen.cpp)
target_link_libraries(player2_images_gen PRIVATE PkgConfig::CAIRO m)

set(player2_images_dir ${CMAKE_CURRENT_BINARY_DIR}/images)
set(player2_images_source ${player2_images_dir}/player2_images_pixdata.inc)
add_custom_command(
  OUTPUT ${player2_images_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${player2_images_dir}/pixmaps
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:player2_images_gen> ${player2_images_source} ${player2_images_dir}/pixmaps
  DEPENDS player2_images_gen
  COMMENT "Drawing the VeltroxPlayer2UI pictures")
target_sources(player2 PRIVATE ${player2_images_source})
target_include_directories(player2 PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
install(DIRECTORY ${player2_images_dir}/pixmaps/ DESTINATION share/VeltroxPlayer2UI/pixmaps
        FILES_MATCHING PATTERN "*.png")
