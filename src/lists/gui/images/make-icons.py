#!/usr/bin/env python3
# Writes the List tab's small pictures as XPM files beside this script.
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# 3x5 letters for the badges.
FONT = {
    'S': ["###", "#..", "###", "..#", "###"],
    'D': ["##.", "#.#", "#.#", "#.#", "##."],
    'H': ["#.#", "#.#", "###", "#.#", "#.#"],
}


def write(name, w, h, pixels, colours):
    keys = sorted(colours)
    lines = ['/* XPM */', 'static const char *%s[] = {' % name,
             '"%d %d %d 1",' % (w, h, len(keys))]
    for k in keys:
        lines.append('"%s c %s",' % (k, colours[k]))
    rows = ['"%s"' % ''.join(r) for r in pixels]
    lines.append(',\n'.join(rows))
    lines.append('};')
    with open(os.path.join(HERE, name + '.xpm'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


def blank(w, h):
    return [['.'] * w for _ in range(h)]


def badge(name, text, fill):
    w, h = 18, 16
    p = blank(w, h)
    for y in range(2, 14):
        for x in range(1, 17):
            corner = (x in (1, 16)) and (y in (2, 13))
            p[y][x] = '.' if corner else 'b'
    x0 = 3
    for ch in text:
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, c in enumerate(row):
                if c == '#':
                    for dy in range(2):
                        p[3 + gy * 2 + dy][x0 + gx * 2 - (gx > 0) * 1] = 'w'
        x0 += 7
    write(name, w, h, p, {'.': 'None', 'b': fill, 'w': '#FFFFFF'})


def image_icon():
    w = h = 18
    p = blank(w, h)
    for y in range(1, 17):
        for x in range(1, 17):
            p[y][x] = 'b'
    for y in (4, 5):
        for x in (8, 9):
            p[y][x] = 'w'
    for y in range(7, 14):
        for x in (8, 9):
            p[y][x] = 'w'
    for x in range(7, 11):
        p[13][x] = 'w'
    write('image_xpm', w, h, p, {'.': 'None', 'b': '#2F6FD0', 'w': '#FFFFFF'})


def circle_x():
    w = h = 16
    p = blank(w, h)
    cx = cy = 7.5
    for y in range(h):
        for x in range(w):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= 7.5:
                p[y][x] = 'r'
    for i in range(4, 12):
        p[i][i] = 'w'
        p[i][15 - i] = 'w'
    write('circle_x_xpm', w, h, p, {'.': 'None', 'r': '#D01010', 'w': '#FFFFFF'})


badge('SD18_xpm', 'SD', '#6A7F99')
badge('HD18_xpm', 'HD', '#1E9E3A')
badge('HD18_xpm2', 'HD', '#3A3A3A')
image_icon()
circle_x()
write('none_xpm', 16, 16, blank(16, 16), {'.': 'None'})
write('t_none_xpm', 24, 16, blank(24, 16), {'.': 'None'})
