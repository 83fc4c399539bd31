#!/usr/bin/env python3
"""Contact sheets of the shipped levels, made from real game frames.

  sheet.py GAME DATA_DIR OUT_DIR

Runs the game headless (script mode) once per level set: the level-warp word, then every
level is started, shot in its first frame of play and warped through. The shots are kept
as OUT_DIR/{normal,classic}-NNN.bmp and put together at half size into
OUT_DIR/normal.png and OUT_DIR/classic.png. Nothing here goes into git.
"""
import os, struct, subprocess, sys, zlib

TO_MENU = 'wait 89\nkey return\nwait 1\nkey up\nwait 1\n'


def typed(word):
    return ''.join('key %s\nwait 1\n' % c.lower() for c in word)


def script(words, count, prefix):
    s = TO_MENU + 'key down\nwait 1\nkey down\nwait 1\n'  # PASSWORD
    for w in words:
        s += 'key return\nwait 1\n' + typed(w) + 'key return\nwait 1\n'
    s += 'key up\nwait 1\nkey up\nwait 1\nkey return\nwait 1\n'  # RUN ZIBO
    for n in range(1, count + 1):
        s += 'key return\nwait 3\nshot %s-%03d.bmp\nwait 2\n' % (prefix, n)
        s += 'hold left shift\nhold x\nwait 3\nrelease x\nrelease left shift\nwait 5\nkey return\nwait 3\n'
    return s + 'quit\n'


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
            if bpp == 24 or bpp == 32:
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
                + chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b''))


def sheet(paths, cols, out):
    tw, th, gap = 160, 120, 4
    n = len(paths)
    rws = (n + cols - 1) // cols
    W, H = cols * (tw + gap) + gap, rws * (th + gap) + gap
    canvas = [[(40, 40, 40)] * W for _ in range(H)]
    for i, p in enumerate(paths):
        img = read_bmp(p)
        ox, oy = gap + (i % cols) * (tw + gap), gap + (i // cols) * (th + gap)
        for y in range(th):
            src = img[2 * y]
            dst = canvas[oy + y]
            for x in range(tw):
                dst[ox + x] = src[2 * x]
    write_png(out, canvas)


def main():
    game, data, out = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(out, exist_ok=True)
    link = os.path.join(out, 'data')
    if not os.path.exists(link):
        os.symlink(data, link)
    env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy', ZIBO_SCRIPT='sheet.txt')
    for name, words, count in (('normal', ['WOZN'], 48), ('classic', ['WOZN', 'RUFD'], 32)):
        with open(os.path.join(out, 'sheet.txt'), 'w') as f:
            f.write(script(words, count, name))
        subprocess.run([game], cwd=out, env=env, check=True)
        shots = [os.path.join(out, '%s-%03d.bmp' % (name, n)) for n in range(1, count + 1)]
        missing = [p for p in shots if not os.path.exists(p)]
        if missing:
            sys.exit('sheet: no shot %s' % missing[0])
        sheet(shots, 8, os.path.join(out, name + '.png'))
        print('wrote', os.path.join(out, name + '.png'))


if __name__ == '__main__':
    main()
