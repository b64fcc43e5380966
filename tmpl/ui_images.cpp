#include "tmpl/ui_images.h"

/* Drawn at build time by tmpl_images_gen. */
#include "images/tmpl_images_pixdata.inc"
