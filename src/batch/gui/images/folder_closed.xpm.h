#pragma once

/* XPM */
static const char *const folder_closed_xpm[] = {
"16 16 4 1",
"  c None",
"k c #5a4a10",
"y c #f0c850",
"o c #d8a830",
"                ",
"                ",
"  kkkkk         ",
" kyyyyyk        ",
" kyyyyyykkkkkkk ",
" kyyyyyyyyyyyyk ",
" koooooooooooook",
" kyyyyyyyyyyyyk ",
" kyyyyyyyyyyyyk ",
" kyyyyyyyyyyyyk ",
" kyyyyyyyyyyyyk ",
" kyyyyyyyyyyyyk ",
" kyyyyyyyyyyyyk ",
" kkkkkkkkkkkkkk ",
"                ",
"                "};
