# The window's and channel panels' pictures: drawn at build time by a small
# cairo program into gdk-pixbuf inline data (compiled into the ingest library
# through ui_images.cpp) and PNG copies (installed into the program's pixmaps
# folder).
set(ingest_images_dir ${CMAKE_CURRENT_BINARY_DIR}/images)
veltrox_pictures(GENERATOR ingest_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/images/ingest_images_gen.cpp
                 OUTPUT ${ingest_images_dir}/ingest_images_pixdata.inc
                 TARGET ingest)
install(DIRECTORY ${ingest_images_dir}/pixmaps/ DESTINATION share/VeltroxIngestUI/pixmaps
        FILES_MATCHING PATTERN "*.png")
veltrox_pictures(GENERATOR list_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/images/list_images_gen.cpp
                 OUTPUT ${ingest_images_dir}/list_images_pixdata.inc
                 TARGET ingest)
veltrox_pictures(GENERATOR schdrec_images_gen
                 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/images/schdrec_images_gen.cpp
                 OUTPUT ${ingest_images_dir}/schdrec_images_pixdata.inc
                 TARGET ingest)
