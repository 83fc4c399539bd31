#!/usr/bin/env python3
"""Screenshots for the AppStream file, made headless and written doubled to 640 x 480 PNGs:
the editor on a shipped level, or the game in the middle of its first level.

usage: screenshot.py ZIBO_EDIT LEVEL.txt OUT.png
       screenshot.py --game ZIBO DATA_DIR OUT.png
"""
import os
import subprocess
import sys
import tempfile

# The BMP reader and PNG writer of the level contact sheet.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'levels'))
from sheet import read_bmp, write_png  # noqa: E402


# The game: past the intro and credits, into level 1, a few steps to the right.
GAME_SCRIPT = ('wait 200\nkey return\nwait 10\nkey return\nwait 20\nkey return\nwait 4\n'
               'hold right\nwait 14\nrelease right\nwait 2\nshot %s\nwait 1\n')


def main():
    game = sys.argv[1] == '--game'
    args = sys.argv[2:5] if game else sys.argv[1:4]
    program, level_or_data, out = args
    with tempfile.TemporaryDirectory() as tmp:
        bmp = os.path.join(tmp, 'shot.bmp')
        script = os.path.join(tmp, 'script.txt')
        with open(script, 'w') as f:
            f.write(GAME_SCRIPT % bmp if game else 'wait 5\nkey 4\nwait 2\nshot %s\nwait 2\n' % bmp)
        env = dict(os.environ, ZIBO_SCRIPT=script)
        if game:
            os.symlink(os.path.abspath(level_or_data), os.path.join(tmp, 'data'))
            cmd = [program]
        else:
            cmd = [program, level_or_data]
        subprocess.run(cmd, env=env, cwd=tmp, check=True, stdout=subprocess.DEVNULL)
        rows = read_bmp(bmp)
    doubled = []
    for row in rows:
        wide = [px for px in row for _ in (0, 1)]
        doubled += [wide, wide]
    write_png(out, doubled)


if __name__ == '__main__':
    main()
