#!/usr/bin/env python3
"""Screenshot of zibo-edit for the README: runs the editor headless on a shipped level and
writes its frame doubled to the window's 640 x 480 as a PNG.

usage: screenshot.py ZIBO_EDIT LEVEL.txt OUT.png
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def read_bmp(path):
    d = open(path, 'rb').read()
    off, = struct.unpack_from('<I', d, 10)
    w, h, _, bpp = struct.unpack_from('<iiHH', d, 18)
    comp, = struct.unpack_from('<I', d, 30)
    stride = (w * bpp // 8 + 3) & ~3
    rows = []
    for y in range(abs(h)):
        src = off + (abs(h) - 1 - y if h > 0 else y) * stride
        row = []
        for x in range(w):
            if bpp in (24, 32):
                b, g, r = d[src + x * bpp // 8:src + x * bpp // 8 + 3]
            else:  # 16 bits, 5-6-5 (bitfields) or 5-5-5
                v, = struct.unpack_from('<H', d, src + x * 2)
                if comp == 3:
                    r, g, b = (v >> 11) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3
                else:
                    r, g, b = ((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3
            row.append((r, g, b))
        rows.append(row)
    return rows


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b''.join(b'\0' + bytes(c for px in row for c in px) for row in rows)

    def chunk(t, data):
        return struct.pack('>I', len(data)) + t + data + struct.pack('>I', zlib.crc32(t + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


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
