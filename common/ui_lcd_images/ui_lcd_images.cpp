/*
 * Maps each character an LcdTimer can draw to its compiled-in image. A table is searched up to its
 * closing '\0' row, which has a NULL image.
 */
#include "common/ui_lcd_images/ui_lcd_images.h"

/* Generated at build time by lcd_images_gen. */
#include "ui_lcd_images/lcd_images_pixdata.h"

const lcd_timer_font_t lcd1_images[] = {
    {'0', lcd1_0}, {'1', lcd1_1}, {'2', lcd1_2}, {'3', lcd1_3}, {'4', lcd1_4},
    {'5', lcd1_5}, {'6', lcd1_6}, {'7', lcd1_7}, {'8', lcd1_8}, {'9', lcd1_9},
    {':', lcd1_colon},
    {'\0', NULL},
};

// Unlike lcd1_images, this set also has ' ' and '-', so blank positions such as the VTR panel's
// empty time can be drawn.
const lcd_timer_font_t led1_images[] = {
    {'0', led1_0}, {'1', led1_1}, {'2', led1_2}, {'3', led1_3}, {'4', led1_4},
    {'5', led1_5}, {'6', led1_6}, {'7', led1_7}, {'8', led1_8}, {'9', led1_9},
    {':', led1_colon}, {' ', led1_space}, {'-', led1_minus},
    {'\0', NULL},
};
