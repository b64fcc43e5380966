#include "player/ui_images.h"

/* Drawn at build time by player_images_gen. */
#include "images/player_images_pixdata.inc"
