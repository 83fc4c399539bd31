#!/usr/bin/env python3
"""Puts a level set in order of difficulty, as the published figures measure it.

  order.py FIGURES.md SET_DIR PREFIX COUNT [--pin N=NAME ...] [--apply]

Reads the Difficulty column of the figures table and orders the set's levels by it so
that the 4-level moving average never falls, keeps pinned levels where they are asked
for, and lets every play element come in on its own before levels combine it. Prints
the new order; with --apply renames the sources (titles and solutions travel with them;
the passwords belong to the level numbers and do not move). Rebuild and copy the figures
table afterwards.
"""
import os, re, sys

ELEMENTS = ['double', 'lane', 'arrow', 'tele', 'side push', 'tele on arrow']


def read_figures(path):
    rows = {}
    for line in open(path):
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if len(cells) > 10 and re.match(r'^(zibo|lev)-?\d+$', cells[0]):
            # difficulty: the column before "Alike"; ? when the search met its cap
            rows[cells[0]] = float(cells[-2]) if cells[-2] != '?' else 0.0
    return rows


def elements(path):
    lines = open(path).read().split('\n')
    g = lines.index('grid:')
    grid = ['.' * 22] + ['.' + r + '.' for r in lines[g + 1:g + 13]] + ['.' * 22]
    teles = [(x, y) for y in range(1, 13) for x in range(1, 21) if grid[y][x] in 'T*']
    for line in lines[g + 13:]:
        w = line.split()
        if w and w[0] == 'tele':
            teles.append((int(w[1]), int(w[2])))
    teles.sort(key=lambda p: (p[1], p[0]))
    el = set()
    step = {'^': (0, -1), 'v': (0, 1), '<': (-1, 0), '>': (1, 0)}
    for y in range(1, 13):
        for x in range(1, 21):
            c = grid[y][x]
            if c == '2':
                el.add('double')
            if c in '|-':
                el.add('lane')
            if c in step:
                el.add('arrow')
                dx, dy = step[c]
                n = grid[y + dy][x + dx]
                if (dy and n == '-') or (dx and n == '|'):
                    el.add('side push')
    if len(teles) >= 2:
        el.add('tele')
        if any(grid[y][x] in step for x, y in teles[:2]):
            el.add('tele on arrow')
    return el


def arrange(names, diff, els, pins):
    """Fills the places one by one with the easiest level that keeps the 4-level moving
    average from falling (a level at least as hard as the one four places back) and
    brings at most one new element; pinned places take their level."""
    left = sorted((n for n in names if n not in pins.values()), key=lambda n: diff[n])
    order, seen = [], set()
    for pos in range(1, len(names) + 1):
        if pos in pins:
            pick = pins[pos]
        else:
            floor = diff[order[-4]] if len(order) >= 4 else 0
            ok = [n for n in left if diff[n] >= floor and len(els[n] - seen) <= 1]
            pick = ok[0] if ok else left[0]
            left.remove(pick)
        order.append(pick)
        seen |= els[pick]
    return order


def check(order, diff):
    d = [diff[n] for n in order]
    ma = [sum(d[i:i + 4]) / 4 for i in range(len(d) - 3)]
    falls = [i + 1 for i in range(len(ma) - 1) if ma[i + 1] < ma[i]]
    return falls


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    pins = {}
    for i, a in enumerate(sys.argv):
        if a == '--pin':
            pos, name = sys.argv[i + 1].split('=')
            pins[int(pos)] = name
            args.remove(sys.argv[i + 1])
    figures, set_dir, prefix, count = args[0], args[1], args[2], int(args[3])
    diff = read_figures(figures)
    names = ['%s%03d' % (prefix, i) for i in range(1, count + 1)]
    els = {n: elements(os.path.join(set_dir, n + '.txt')) for n in names}
    order = arrange(names, diff, els, pins)
    seen = set()
    for i, n in enumerate(order):
        new = els[n] - seen
        seen |= els[n]
        title = open(os.path.join(set_dir, n + '.txt')).readline().strip()[7:]
        print('%s%03d <- %s %-22s %6.1f %s' % (prefix, i + 1, n, title, diff[n], ', '.join(sorted(new))))
    falls = check(order, diff)
    print('moving average falls after level', falls if falls else 'never')
    if '--apply' in sys.argv:
        for n in names:
            os.rename(os.path.join(set_dir, n + '.txt'), os.path.join(set_dir, n + '.tmp'))
        for i, n in enumerate(order):
            dst = os.path.join(set_dir, '%s%03d.txt' % (prefix, i + 1))
            os.rename(os.path.join(set_dir, n + '.tmp'), dst)
            os.utime(dst)  # a rename keeps the old time: make the build see the change


if __name__ == '__main__':
    main()
