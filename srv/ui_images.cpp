#include "srv/ui_images.h"

/* Drawn at build time by srv_images_gen. */
#include "images/srv_images_pixdata.inc"
