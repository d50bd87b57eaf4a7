/*
 * Holds the blank and the red picture as XPM text that QPixmap can read directly, and takes the
 * green one from the included header. The arrays are static, so each source file that includes
 * them gets its own copy.
 */
#pragma once

// The status pictures of the PDF submit list: blank, a green check and a red
// cross, 24 by 16 pixels.

#include "widgets/images/green_check.xpm.h"

// clang-format off
static const char *const t_none_xpm[] = {
    "24 16 1 1",
    "  c None",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        "
};
// The first string gives width, height, number of colours and characters per pixel. A space is
// transparent and r is red. Each of the 16 rows must stay 24 characters long to match.
static const char *const red_x_xpm[] = {
    "24 16 2 1",
    "  c None",
    "r c #D02020",
    "                        ",
    "                        ",
    "                        ",
    "       rr      rr       ",
    "        rr    rr        ",
    "         rr  rr         ",
    "          rrrr          ",
    "           rr           ",
    "          rrrr          ",
    "         rr  rr         ",
    "        rr    rr        ",
    "       rr      rr       ",
    "      rr        rr      ",
    "                        ",
    "                        ",
    "                        "
};
// clang-format on
