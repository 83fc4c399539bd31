#!/usr/bin/env python3
"""Screenshot of zibo-edit for the README: runs the editor headless on a shipped level and
writes its frame doubled to the window's 640 x 480 as a PNG.

usage: screenshot.py ZIBO_EDIT LEVEL.txt OUT.png
"""
import os
import subprocess
import sys
import tempfile

# The BMP reader and PNG writer of the level contact sheet.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'levels'))
from sheet import read_bmp, write_png  # noqa: E402


def main():
    editor, level, out = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as tmp:
        bmp = os.path.join(tmp, 'shot.bmp')
        script = os.path.join(tmp, 'script.txt')
        with open(script, 'w') as f:
            f.write('wait 5\nkey 4\nwait 2\nshot %s\nwait 2\n' % bmp)
        env = dict(os.environ, ZIBO_SCRIPT=script)
        subprocess.run([editor, level], env=env, cwd=tmp, check=True, stdout=subprocess.DEVNULL)
        rows = read_bmp(bmp)
    doubled = []
    for row in rows:
        wide = [px for px in row for _ in (0, 1)]
        doubled += [wide, wide]
    write_png(out, doubled)


if __name__ == '__main__':
    main()
