/* XPM */
static const char *const arrow_right_blue_xpm[] = {
"18 18 2 1",
"  c None",
"b c #1565c0",
"                  ",
"                  ",
"         b        ",
"         bb       ",
"         bb       ",
"         bbb      ",
"         bbbb     ",
"  bbbbbbbbbbbb    ",
"  bbbbbbbbbbbbb   ",
"  bbbbbbbbbbbbb   ",
"  bbbbbbbbbbbb    ",
"         bbbb     ",
"         bbb      ",
"         bb       ",
"         bb       ",
"         b        ",
"                  ",
"                  "
};
