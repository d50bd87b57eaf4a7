/* XPM */
static const char *const arrow_down_blue_xpm[] = {
"18 18 2 1",
"  c None",
"b c #1565c0",
"                  ",
"                  ",
"       bbbb       ",
"       bbbb       ",
"       bbbb       ",
"       bbbb       ",
"       bbbb       ",
"       bbbb       ",
"       bbbb       ",
"  bbbbbbbbbbbbbb  ",
"   bbbbbbbbbbbb   ",
"     bbbbbbbb     ",
"      bbbbbb      ",
"       bbbb       ",
"        bb        ",
"                  ",
"                  ",
"                  "
};
