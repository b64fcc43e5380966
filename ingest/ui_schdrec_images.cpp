#include "ingest/ui_schdrec_images.h"

/* Drawn at build time by schdrec_images_gen. */
#include "images/schdrec_images_pixdata.inc"
