#include "common/settings/settings_images.h"

/* Generated at build time by settings_images_gen. */
#include "settings/settings_images_pixdata.h"
