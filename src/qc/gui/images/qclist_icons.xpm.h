/*
 * Holds three small pictures as XPM text that QPixmap can read directly. The first string gives
 * width, height, number of colours and characters per pixel, the next strings map a character to a
 * colour, and the rest are the pixel rows. A space stands for None, so the background stays
 * transparent.
 */
#pragma once

// Pictures of the query and reason list dialogs.
// clang-format off
static const char *const green_ck_xpm[] = {
    "24 16 2 1",
    "  c None",
    "g c #008A00",
    "                        ",
    "                        ",
    "                        ",
    "                 g      ",
    "                gg      ",
    "               gg       ",
    "              gg        ",
    "             gg         ",
    "      g     gg          ",
    "      gg   gg           ",
    "       gg gg            ",
    "        ggg             ",
    "         g              ",
    "                        ",
    "                        ",
    "                        "
};
// Same 24 by 16 size as the tick, so either picture fits the same place without moving its
// surroundings.
static const char *const red_x_xpm[] = {
    "24 16 2 1",
    "  c None",
    "r c #DB0000",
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
// Three colours here, so three colour strings stand before the 16 rows; each row must stay 16
// characters long.
static const char *const link_go_xpm[] = {
    "16 16 3 1",
    "  c None",
    "b c #3060C0",
    "g c #20A020",
    "                ",
    "   bbbb         ",
    "  bb  bb        ",
    " bb    bb       ",
    " bb    bbbbbb   ",
    " bb    bb  bb   ",
    "  bb  bb    bb  ",
    "   bbbb      bb ",
    "       bb    bb ",
    "  gg    bb  bb  ",
    "  ggg    bbbb   ",
    "  gggg          ",
    "  ggggg         ",
    "  gggg          ",
    "  ggg           ",
    "  gg            "
};
// clang-format on
