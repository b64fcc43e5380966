#include "events/ui_bus_images.h"

/* Generated at build time by ui_bus_images_gen. */
#include "ui_bus_images/ui_bus_images_pixdata.h"
