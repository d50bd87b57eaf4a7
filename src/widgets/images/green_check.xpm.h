#pragma once

// A green check, 24 by 16 pixels: a page or a query done.

// clang-format off
static const char *const green_ck_xpm[] = {
    "24 16 2 1",
    "  c None",
    "g c #10A010",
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
// clang-format on
