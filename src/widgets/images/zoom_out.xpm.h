/* XPM */
static const char *const zoom_out_xpm[] = {
"16 16 3 1",
"  c None",
"k c #202020",
"w c #ffffff",
"                ",
"     kkkk       ",
"   kkkkkkkk     ",
"  kkwwwwwwkk    ",
"  kwwwwwwwwk    ",
" kkwwwwwwwwkk   ",
" kkkkkkkkkkkk   ",
" kkkkkkkkkkkk   ",
" kkwwwwwwwwkk   ",
"  kwwwwwwwwk    ",
"  kkwwwwwwkk    ",
"   kkkkkkkkkk   ",
"     kkkk  kkk  ",
"            kkk ",
"             kkk",
"              kk"
};
