#!/usr/bin/env python3
"""Moves level sources so their tiles' bounding box sits in the middle of the field.

  centre.py SOURCE...     rewrites each source in place (grid, tele and raw lines)

The rules do not depend on where a level lies (the border around the field is always
empty), so the shipped solution stays as it is. A box that spans a whole side is left
alone in that direction.
"""
import sys

W, H = 20, 12


def parse(text):
    lines = text.split('\n')
    g = lines.index('grid:')
    return lines[:g + 1], lines[g + 1:g + 1 + H], lines[g + 1 + H:]


def box(grid):
    cells = [(x, y) for y, row in enumerate(grid) for x, c in enumerate(row) if c != '.']
    xs = [x for x, _ in cells]
    ys = [y for _, y in cells]
    return min(xs), min(ys), max(xs), max(ys)


def shift_for(lo, hi, size):
    # 0-based box; centre it with the remainder to the left/top.
    return (size - 1 - lo - hi) // 2 if (lo, hi) != (0, size - 1) else 0


def centre(text):
    head, grid, tail = parse(text)
    x0, y0, x1, y1 = box(grid)
    sx, sy = shift_for(x0, x1, W), shift_for(y0, y1, H)
    if sx == 0 and sy == 0:
        return text
    new = ['.' * W for _ in range(H)]
    for y, row in enumerate(grid):
        if 0 <= y + sy < H:
            r = list(new[y + sy])
            for x, c in enumerate(row):
                if c != '.':
                    r[x + sx] = c
            new[y + sy] = ''.join(r)
    out = []
    for line in tail:
        w = line.split()
        if w and w[0] in ('tele', 'raw'):
            w[1] = str(int(w[1]) + sx)
            w[2] = str(int(w[2]) + sy)
            line = ' '.join(w)
        out.append(line)
    return '\n'.join(head + new + out)


def main():
    for path in sys.argv[1:]:
        with open(path) as f:
            text = f.read()
        new = centre(text)
        if new != text:
            with open(path, 'w') as f:
                f.write(new)
            print('centred', path)


if __name__ == '__main__':
    main()
