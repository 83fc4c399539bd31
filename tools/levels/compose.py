#!/usr/bin/env python3
"""Composes a level on a drawn shape: the shape is the design, a covering walk its route.

  compose.py ZBLSOLVE MASK OUT [TRIES] [SEED]

MASK is a level source whose grid draws the shape: 'o' marks a cell to fill, 'S' the
start, and '#', '|', '-', arrows and teleporters 'T' (with any `tele` lines) are fixed
tiles the walk must respect: it rides the pushes and jumps as the robot would.
The walk covers every cell, preferring unvisited cells with the fewest free neighbours
and crossing walked ground only to reach the nearest unvisited cell. Each cell then gets
the tile its visits call for: once a single tile, twice a double, more a solid tile; the
last cell is a solid tile to stand on at the end. The walk is the shipped solution, so
the level is solvable by construction; zblsolve checks it and sizes it up. Of TRIES walks
the one with the fewest extra tiles (doubles, solids) that fits the time rule is written.
"""
import random, subprocess, sys, tempfile, os
from collections import deque

W, H = 20, 12
D = {'U': (0, -1), 'D': (0, 1), 'L': (-1, 0), 'R': (1, 0)}
ARROW = {'^': 'U', 'v': 'D', '<': 'L', '>': 'R'}


def read_mask(path):
    lines = open(path).read().split('\n')
    g = lines.index('grid:')
    head = [l for l in lines[:g] if not l.startswith('solution:')]
    tail = [l for l in lines[g + 13:] if l.strip() and not l.startswith('solution:')]
    return head, lines[g + 1:g + 13], tail


def allowed(grid, x, y, d):
    """A walk step from (x, y) in d stays in the shape and obeys fixed lanes and arrows."""
    dx, dy = D[d]
    nx, ny = x + dx, y + dy
    if not (0 <= nx < W and 0 <= ny < H) or grid[ny][nx] == '.':
        return False
    here, there = grid[y][x], grid[ny][nx]
    if here in ARROW and ARROW[here] != d:
        return False
    if '|' in (here, there) and d in 'LR':
        return False
    if '-' in (here, there) and d in 'UD':
        return False
    return True


def arrive(grid, teles, x, y, d):
    """Cells the robot lands on after a step: the step itself, then teleports and pushes.
    None when it would leave the shape or ride a loop."""
    x, y = x + D[d][0], y + D[d][1]
    landed = [(x, y)]
    for _ in range(64):
        if len(teles) == 2 and (x, y) in teles:
            x, y = teles[1] if (x, y) == teles[0] else teles[0]
        c = grid[y][x]
        if c not in ARROW:
            return landed, (x, y)
        x, y = x + D[ARROW[c]][0], y + D[ARROW[c]][1]
        if not (0 <= x < W and 0 <= y < H) or grid[y][x] == '.':
            return None, None
        landed.append((x, y))
    return None, None


def teleporters(grid, tail):
    ends = [(x, y) for y in range(H) for x in range(W) if grid[y][x] == 'T']
    for line in tail:
        w = line.split()
        if w and w[0] == 'tele':
            ends.append((int(w[1]) - 1, int(w[2]) - 1))
    return sorted(ends, key=lambda p: (p[1], p[0]))[:2]


def walk(grid, teles, rng):
    cells = {(x, y) for y in range(H) for x in range(W) if grid[y][x] == 'o'}
    start = next((x, y) for y in range(H) for x in range(W) if grid[y][x] == 'S')
    visits = {c: 0 for c in cells}
    last_land = {}
    pos, moves = start, []

    def moves_from(c):
        out = []
        for d in D:
            if allowed(grid, c[0], c[1], d):
                landed, end = arrive(grid, teles, c[0], c[1], d)
                if landed:
                    out.append((d, landed, end))
        return out

    def fresh(landed):
        return any(visits.get(c) == 0 for c in landed)

    def step(d, landed, end):
        nonlocal pos
        moves.append(d)
        for c in landed:
            if c in visits:
                visits[c] += 1
                last_land[c] = len(moves)
        pos = end

    while any(v == 0 for v in visits.values()):
        opts = [m for m in moves_from(pos) if visits.get(m[2]) == 0]
        if opts:
            scored = [(sum(1 for n in moves_from(m[2]) if fresh(n[1])) + rng.random() * 1.5, i)
                      for i, m in enumerate(opts)]
            step(*opts[min(scored)[1]])
            continue
        # Nearest move onto a fresh cell, over walked ground and fixed tiles.
        prev = {pos: None}
        q = deque([pos])
        goal = None
        while q and goal is None:
            c = q.popleft()
            for m in rng.sample(moves_from(c), len(moves_from(c))):
                n = m[2]
                if n in prev:
                    continue
                prev[n] = (c, m)
                if fresh(m[1]):
                    goal = n
                    break
                q.append(n)
        if goal is None:
            return None, None, None
        path = []
        c = goal
        while prev[c]:
            c, m = prev[c]
            path.append(m)
        for m in reversed(path):
            step(*m)
    # The level is won when the last counted cell is left: that must be the last move.
    counted = [c for c, v in visits.items() if v <= 2 and c != pos]
    if counted and max(last_land[c] for c in counted) + 1 != len(moves):
        return None, None, None
    return moves, visits, pos


def render(grid, visits, end):
    out = []
    for y in range(H):
        row = ''
        for x in range(W):
            c = grid[y][x]
            if c == 'o':
                v = visits[(x, y)]
                c = '#' if (x, y) == end or v >= 3 else ('2' if v == 2 else '1')
            row += c
        out.append(row)
    return out


def fits(moves, out):
    counted = sum(r.count('1') + r.count('2') for r in out)
    limit = min(max(counted, 20), 99)
    return len(moves) * 6 * 10 * 1.25 <= (limit - 2) * 30 * 6  # pushes take 5 frames more


def main():
    zblsolve, mask, target = sys.argv[1:4]
    tries = int(sys.argv[4]) if len(sys.argv) > 4 else 200
    rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 1)
    head, grid, tail = read_mask(mask)
    teles = teleporters(grid, tail)
    best, covered = None, 0
    for _ in range(tries):
        moves, visits, end = walk(grid, teles, rng)
        if not moves:
            continue
        covered += 1
        out = render(grid, visits, end)
        if not fits(moves, out):
            continue
        extra = sum(r.count('2') + 3 * r.count('#') for r in out)
        if best is None or extra < best[0]:
            best = (extra, out, moves)
    if best is None:
        sys.exit('compose: %s' % ('no walk fits the time rule' if covered else 'no walk covers the shape'))
    text = '\n'.join(head + ['grid:'] + best[1] + tail + ['solution: ' + ''.join(best[2])]) + '\n'
    with open(target, 'w') as f:
        f.write(text)
    r = subprocess.run([zblsolve, target], capture_output=True, text=True)
    sys.stderr.write(r.stderr)
    sys.exit(r.returncode)


if __name__ == '__main__':
    main()
