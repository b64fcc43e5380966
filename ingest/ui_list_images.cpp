#include "ingest/ui_list_images.h"

/* Drawn at build time by list_images_gen. */
#include "images/list_images_pixdata.inc"
