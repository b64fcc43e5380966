#include "matte/ui_images.h"

/* Drawn at build time by matte_images_gen. */
#include "images/matte_images_pixdata.inc"
