#pragma once

/* XPM */
static const char *const plate_xpm[] = {
"16 16 3 1",
"  c None",
"k c #404040",
"w c #ffffff",
"                ",
"  kkkkkkkkk     ",
"  kwwwwwwwkk    ",
"  kwwwwwwwkwk   ",
"  kwkkkkwwkkkk  ",
"  kwwwwwwwwwwk  ",
"  kwkkkkkkkkwk  ",
"  kwwwwwwwwwwk  ",
"  kwkkkkkkkkwk  ",
"  kwwwwwwwwwwk  ",
"  kwkkkkkkkkwk  ",
"  kwwwwwwwwwwk  ",
"  kwkkkkkwwwwk  ",
"  kwwwwwwwwwwk  ",
"  kkkkkkkkkkkk  ",
"                "};
