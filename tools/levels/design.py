#!/usr/bin/env python3
"""Level design aid (not part of the build): grows candidate levels from random walks.

The walk itself becomes the level's solution: every cell walked once is a single tile,
twice a double tile, more often a solid tile; cells whose exits all point one way may turn
into arrows, cells crossed only up-down or left-right into vertical or horizontal tiles,
and a walk may jump through a teleporter pair. Each candidate is checked with zblsolve
(shipped solution replayed under the game's rules, search figures), and the chosen ones
are written as level sources for hand review.

  design.py ZBLSOLVE OUTFILE SEED STYLE LENGTH   (STYLE: see STYLES below)
"""
import random, subprocess, sys, os, tempfile

W, H = 20, 12
D = {'U': (0, -1), 'D': (0, 1), 'L': (-1, 0), 'R': (1, 0)}
MIRROR = {'U': 'U', 'D': 'D', 'L': 'R', 'R': 'L'}

STYLES = {
    # name: (p_revisit, p_arrow, p_line, p_rest, teleports, straightness, symmetric)
    'plain': (0.00, 0.0, 0.0, 0.05, 0, 0.5, False),
    'double': (0.30, 0.0, 0.0, 0.05, 0, 0.4, False),
    'lines': (0.15, 0.0, 0.5, 0.05, 0, 0.6, False),
    'arrows': (0.15, 0.35, 0.0, 0.05, 0, 0.5, False),
    'tele': (0.15, 0.0, 0.0, 0.05, 1, 0.5, False),
    'mixed': (0.25, 0.15, 0.25, 0.04, 1, 0.45, False),
    'hard': (0.35, 0.12, 0.2, 0.02, 1, 0.35, False),
    'sym': (0.20, 0.0, 0.2, 0.04, 0, 0.5, True),
    'classic': (0.20, 0.0, 0.0, 0.03, 0, 0.8, False),
    'classic2': (0.35, 0.10, 0.0, 0.02, 0, 0.7, False),
}


def inside(x, y, xmax=W):
    return 1 <= x <= xmax and 1 <= y <= H


def walk(rng, style, length):
    p_rev, p_arrow, p_line, p_rest, teles, straight, sym = STYLES[style]
    xmax = W // 2 if sym else W
    sx = xmax if sym else rng.randint(2, W - 1)
    sy = rng.randint(3, H - 2)
    visits = {(sx, sy): 1}
    exits, entries = {}, {}
    moves = []
    x, y = sx, sy
    blocked = set()
    tele = []
    last = None
    jumped = False
    for step in range(length):
        if teles and not jumped and step == length // 2:
            # step onto a fresh teleporter end and come out far away
            opts = [d for d in D if inside(x + D[d][0], y + D[d][1], xmax)
                    and (x + D[d][0], y + D[d][1]) not in visits]
            far = [(cx, cy) for cx in range(1, xmax + 1) for cy in range(1, H + 1)
                   if (cx, cy) not in visits and abs(cx - x) + abs(cy - y) > 7
                   and all((cx + a, cy + b) not in visits for a, b in D.values())]
            if opts and far:
                d = rng.choice(opts)
                a = (x + D[d][0], y + D[d][1])
                b = rng.choice(far)
                exits.setdefault((x, y), set()).add(d)
                moves.append(d)
                tele = [a, b]
                blocked |= {a, b}
                visits[a] = visits[b] = 99
                x, y = b
                jumped = True
                last = None
                continue
        cand = []
        for d, (dx, dy) in D.items():
            nx, ny = x + dx, y + dy
            if not inside(nx, ny, xmax) or (nx, ny) in blocked:
                continue
            v = visits.get((nx, ny), 0)
            if (nx, ny) == (sx, sy):
                w = 0.3
            elif v == 0:
                w = 1.0
            elif v == 1 and rng.random() < p_rev:
                w = 0.6
            else:
                continue
            if d == last:
                w *= 1 + 4 * straight
            cand.append((w, d))
        if not cand:
            break
        tot = sum(w for w, _ in cand)
        r = rng.random() * tot
        for w, d in cand:
            r -= w
            if r <= 0:
                break
        exits.setdefault((x, y), set()).add(d)
        x, y = x + D[d][0], y + D[d][1]
        entries.setdefault((x, y), set()).add(d)
        visits[(x, y)] = visits.get((x, y), 0) + 1
        moves.append(d)
        last = d
    if sym:
        path = back_home(visits, blocked, (x, y), (sx, sy), xmax)
        if path is None:
            return None, None
        for d in path:
            exits.setdefault((x, y), set()).add(d)
            x, y = x + D[d][0], y + D[d][1]
            entries.setdefault((x, y), set()).add(d)
            visits[(x, y)] = visits.get((x, y), 0) + 1
            moves.append(d)
    grid = {}
    for c, v in visits.items():
        grid[c] = '1' if v == 1 else '2' if v == 2 else '#'
    for c in tele:
        grid[c] = 'T'
    grid[(sx, sy)] = 'S'
    grid[(x, y)] = '#' if (x, y) != (sx, sy) else 'S'
    pushed = set()
    for c, v in visits.items():
        if grid[c] not in '12#' or c == (x, y):
            continue
        ex = exits.get(c, set())
        en = entries.get(c, set())
        dirs = ex | en
        if grid[c] == '1' and len(ex) == 1 and rng.random() < p_arrow:
            d = next(iter(ex))
            grid[c] = {'U': '^', 'D': 'v', 'L': '<', 'R': '>'}[d]
            pushed.add(c)
        elif dirs and dirs <= {'U', 'D'} and rng.random() < p_line:
            grid[c] = '|'
        elif dirs and dirs <= {'L', 'R'} and rng.random() < p_line:
            grid[c] = '-'
        elif grid[c] in '12' and rng.random() < p_rest:
            grid[c] = '#'
    # drop the moves an arrow makes by itself
    sol = []
    cx, cy = sx, sy
    for d in moves:
        if (cx, cy) not in pushed:
            sol.append(d)
        cx, cy = cx + D[d][0], cy + D[d][1]
        if tele and (cx, cy) == tele[0]:
            cx, cy = tele[1]
    if sym:
        # the right half mirrors the left; the walk must be back on the start to cross
        sol2 = ''.join(MIRROR[d] for d in sol)
        for (cx, cy), ch in list(grid.items()):
            m = {'<': '>', '>': '<'}.get(ch, ch)
            grid[(W + 1 - cx, cy)] = m
        grid[(W + 1 - sx, sy)] = '#'
        sol = sol + ['R'] + list(sol2)
    return grid, ''.join(sol)


def back_home(visits, blocked, pos, home, xmax):
    # shortest way back to the start over fresh cells, so the mirror half can follow
    from collections import deque
    prev = {pos: None}
    q = deque([pos])
    while q:
        c = q.popleft()
        for d, (dx, dy) in D.items():
            n = (c[0] + dx, c[1] + dy)
            if n == home and c != pos or (n == home and len(prev) == 1):
                path = [d]
                while prev[c] is not None:
                    pc, pd = prev[c]
                    path.append(pd)
                    c = pc
                return path[::-1]
            if n in prev or not inside(n[0], n[1], xmax) or n in visits or n in blocked:
                continue
            prev[n] = (c, d)
            q.append(n)
    return None


def find_solution(solver, text, path):
    with open(path, 'w') as f:
        f.write(text)
    r = subprocess.run([solver, '--find', '--budget', '2000000', path],
                       capture_output=True, text=True)
    for line in r.stdout.splitlines():
        if line.startswith('solution: '):
            return line[10:]
    return None


def render(grid, title, sol):
    rows = []
    for y in range(1, H + 1):
        rows.append(''.join(grid.get((x, y), '.') for x in range(1, W + 1)))
    return 'title: %s\ngrid:\n%s\nsolution: %s\n' % (title, '\n'.join(rows), sol)


def main():
    solver, out, seed, style, length = sys.argv[1:6]
    rng = random.Random(int(seed))
    grid, sol = walk(rng, style, int(length))
    if grid is None:
        print('walk failed')
        sys.exit(1)
    text = render(grid, 'untitled', sol or 'U')
    if not sol:
        sol = find_solution(solver, text, out)
        if not sol:
            print('no solution found')
            sys.exit(1)
        text = render(grid, 'untitled', sol)
    with open(out, 'w') as f:
        f.write(text)
    r = subprocess.run([solver, '--table', out + '.fig', out], capture_output=True, text=True)
    sys.stdout.write(r.stderr)
    if r.returncode == 0:
        print(open(out + '.fig').read().splitlines()[-1])
    sys.exit(r.returncode)


if __name__ == '__main__':
    main()
