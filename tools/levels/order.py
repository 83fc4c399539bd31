#!/usr/bin/env python3
"""Puts a level set in order of difficulty, as the published figures measure it.

  order.py FIGURES.md SET_DIR PREFIX COUNT [--pin N=NAME ...] [--apply]

Reads the figures table and orders the set's levels by their difficulty (the puzzle figure:
decisions, traps and trap share; not length, not how late a mistake shows) so that the
4-level moving average never falls, keeps pinned levels where they are asked for, lets
every play element come in on its own before levels combine it, and puts no level where
the rules of that place (by level number: no forced walk from level 4, mistakes that show
early and rests from level 11) would fail it. Prints
the new order; with --apply renames the sources (titles and solutions travel with them;
the passwords belong to the level numbers and do not move). Rebuild and copy the figures
table afterwards.
"""
import os, re, sys

ELEMENTS = ['double', 'lane', 'arrow', 'tele', 'side push', 'tele on arrow']


# The rules zblsolve enforces by level number: from FIRST_PUZZLE on no forced walk, from
# FIRST_FAIR on mistakes show early and rests come often. The limits are read from
# zblsolve.cpp, so a limit raised there holds here too.
def rule_constants():
    src = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'zblsolve.cpp')).read()
    num = {m[0]: int(m[1]) for m in re.findall(r'const int (k\w+) = (\d+);', src)}

    def per_set(name):
        a, b = re.search(r'const int %s\[2\] = \{(\w+), (\w+)\};' % name, src).groups()
        return {'zibo': num.get(a, None) or int(a), 'lev': num.get(b, None) or int(b)}

    return (num['kFirstPuzzle'], num['kMinDecisions'], num['kMaxForced'], num['kFirstFair'],
            per_set('kMaxHorizon'), per_set('kMaxUnsafe'))


FIRST_PUZZLE, MIN_DECISIONS, MAX_FORCED, FIRST_FAIR, MAX_HORIZON, MAX_REST = rule_constants()


def read_figures(path):
    """Figures per level from the published table, by column name; a figure the search
    could not finish (?) reads as None."""
    rows, head = {}, None
    for line in open(path):
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if cells and cells[0] == 'Level' and 'Difficulty' in cells:
            head = cells
        elif head and len(cells) == len(head) and re.match(r'^(zibo|lev)-?\d+$', cells[0]):
            fig = {}
            for name, v in zip(head, cells):
                try:
                    fig[name] = float(v.rstrip('+'))
                except ValueError:
                    fig[name] = None
            rows[cells[0]] = fig
    return rows


def broken_at(fig, pos, prefix):
    """The rules a level would break at place pos of its set."""
    prefix = prefix.rstrip('-')
    out = []
    if pos >= FIRST_PUZZLE:
        if fig['Decisions'] is None or fig['Decisions'] < MIN_DECISIONS:
            out.append('a forced walk')
        if fig['Forced'] > MAX_FORCED:
            out.append('forced %d in a row' % fig['Forced'])
    if pos >= FIRST_FAIR:
        if fig['Horizon'] is None or fig['Horizon'] > MAX_HORIZON[prefix]:
            out.append('horizon %s' % fig['Horizon'])
        if fig['Rest'] > MAX_REST[prefix]:
            out.append('rest every %d' % fig['Rest'])
    return out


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


def arrange(names, figs, els, pins, prefix):
    """Fills the places one by one with the easiest level that the rules of that place
    allow, that keeps the 4-level moving average from falling (a level at least as hard
    as the one four places back) and that brings at most one new element; pinned places
    take their level."""
    diff = {n: figs[n]['Difficulty'] or 0.0 for n in names}
    left = sorted((n for n in names if n not in pins.values()), key=lambda n: diff[n])
    order, seen = [], set()
    for pos in range(1, len(names) + 1):
        if pos in pins:
            pick = pins[pos]
        else:
            floor = diff[order[-4]] if len(order) >= 4 else 0
            lawful = [n for n in left if not broken_at(figs[n], pos, prefix)]
            # Levels the rules keep to the first places go there while places are left.
            last = {n: max([p for p in range(pos, len(names) + 1) if not broken_at(figs[n], p, prefix)] or [0])
                    for n in lawful}
            by_last = sorted(lawful, key=lambda n: last[n])
            for k, n in enumerate(by_last, 1):
                if last[n] <= pos + k - 1:
                    lawful = [m for m in lawful if last[m] <= last[n]]
                    break
            ok = [n for n in lawful if diff[n] >= floor and len(els[n] - seen) <= 1]
            pick = ok[0] if ok else (lawful[0] if lawful else left[0])
            left.remove(pick)
        order.append(pick)
        seen |= els[pick]
    return order


def check(order, diff):
    d = [diff[n] for n in order]
    ma = [sum(d[i:i + 4]) / 4 for i in range(len(d) - 3)]
    falls = [i + 4 for i in range(1, len(ma)) if ma[i] < ma[i - 1]]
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
    figs = read_figures(figures)
    names = ['%s%03d' % (prefix, i) for i in range(1, count + 1)]
    els = {n: elements(os.path.join(set_dir, n + '.txt')) for n in names}
    order = arrange(names, figs, els, pins, prefix)
    diff = {n: figs[n]['Difficulty'] or 0.0 for n in names}
    seen, broken = set(), 0
    for i, n in enumerate(order):
        new = els[n] - seen
        seen |= els[n]
        title = open(os.path.join(set_dir, n + '.txt')).readline().strip()[7:]
        rules = broken_at(figs[n], i + 1, prefix)
        broken += len(rules)
        print('%s%03d <- %s %-22s %6.1f %s%s' % (prefix, i + 1, n, title, diff[n], ', '.join(sorted(new)),
                                              '  BREAKS: ' + ', '.join(rules) if rules else ''))
    falls = check(order, diff)
    print('moving average falls at level', falls if falls else 'never')
    if broken:
        print('%d rules broken by level number: rework those levels' % broken)
    if '--apply' in sys.argv:
        for n in names:
            os.rename(os.path.join(set_dir, n + '.txt'), os.path.join(set_dir, n + '.tmp'))
        for i, n in enumerate(order):
            dst = os.path.join(set_dir, '%s%03d.txt' % (prefix, i + 1))
            os.rename(os.path.join(set_dir, n + '.tmp'), dst)
            os.utime(dst)  # a rename keeps the old time: make the build see the change


if __name__ == '__main__':
    main()
