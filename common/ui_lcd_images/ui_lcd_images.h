#ifndef VELTROX_UI_LCD_IMAGES_H
#define VELTROX_UI_LCD_IMAGES_H

/* Glyph sets of the LcdTimer widget, compiled in as inline images. */

#include "common/lcd_timer.h"

/* Digits and ":" of 26 x 43 pixels, the colon 8 wide: the programs' clocks. */
extern const lcd_timer_font_t lcd1_images[];

/* Digits, ":", " " and "-" of 23 x 40 pixels, the colon 7 wide: the VTR
 * timecode and the record channel position. */
extern const lcd_timer_font_t led1_images[];

#endif
