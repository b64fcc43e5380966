# The library tree's row icons: drawn at build time into gdk-pixbuf inline
# data compiled into veltrox_common, with PNG copies beside them.
set(library_icons_dir ${CMAKE_CURRENT_BINARY_DIR}/library_icons)
set(library_icons_pngs)
foreach(icon dir clip subclip)
  list(APPEND library_icons_pngs ${library_icons_dir}/pixmaps/library_item_${icon}.png)
endforeach()
veltrox_pictures(GENERATOR library_icons_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/library/gen/library_icons_gen.cpp
                 OUTPUT ${library_icons_dir}/library_icons_pixdata.h
                 TARGET veltrox_common PNGS ${library_icons_pngs})
