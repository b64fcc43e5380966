#include "ingest/ui_images.h"

/* Drawn at build time by ingest_images_gen. */
#include "images/ingest_images_pixdata.inc"
