/* XPM */
static const char *const zoom_in_xpm[] = {
"16 16 3 1",
"  c None",
"k c #202020",
"w c #ffffff",
"                ",
"     kkkk       ",
"   kkkkkkkk     ",
"  kkwwkkwwkk    ",
"  kwwwkkwwwk    ",
" kkwwwkkwwwkk   ",
" kkkkkkkkkkkk   ",
" kkkkkkkkkkkk   ",
" kkwwwkkwwwkk   ",
"  kwwwkkwwwk    ",
"  kkwwkkwwkk    ",
"   kkkkkkkkkk   ",
"     kkkk  kkk  ",
"            kkk ",
"             kkk",
"              kk"
};
