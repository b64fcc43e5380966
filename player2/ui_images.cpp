#include "player2/ui_images.h"

/* Drawn at build time by player2_images_gen. */
#include "images/player2_images_pixdata.inc"
