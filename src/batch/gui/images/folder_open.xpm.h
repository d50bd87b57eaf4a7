#pragma once

/* XPM */
static const char *const folder_open_xpm[] = {
"16 16 4 1",
"  c None",
"k c #5a4a10",
"y c #f0c850",
"o c #d8a830",
"                ",
"                ",
"  kkkkk         ",
" koooook        ",
" koooooookkkkk  ",
" kooooooooooook ",
" koookkkkkkkkkkk",
" kookyyyyyyyyyyk",
" kokyyyyyyyyyyk ",
" kokyyyyyyyyyyk ",
" kkyyyyyyyyyyk  ",
" kkyyyyyyyyyyk  ",
" kyyyyyyyyyyk   ",
" kkkkkkkkkkkk   ",
"                ",
"                "};
