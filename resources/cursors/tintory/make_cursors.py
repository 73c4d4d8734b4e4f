# Draws the paint editor's twelve cursors (32 x 32, XPM, black strokes with
# a white halo), named as the editor asks for them: run it here to remake them.
import math
import os

N = 32


def line(x0, y0, x1, y1, w=1.6):
    pts = set()
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 4) + 1
    for i in range(steps + 1):
        t = i / steps
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        for dx in range(-3, 4):
            for dy in range(-3, 4):
                X, Y = round(x) + dx, round(y) + dy
                if (X - x) ** 2 + (Y - y) ** 2 <= (w / 2.0) ** 2:
                    pts.add((X, Y))
    return pts


def ring(cx, cy, r, w=1.6):
    return {(x, y) for y in range(N) for x in range(N) if r - w / 2 <= math.hypot(x - cx, y - cy) <= r + w / 2}


def poly(points, w=1.6):
    pts = set()
    for i in range(len(points)):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % len(points)]
        pts |= line(x0, y0, x1, y1, w)
    return pts


def rect(x0, y0, x1, y1):
    return poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], 1.2)


def cross():
    return line(11, 1, 11, 21, 1.2) | line(1, 11, 21, 11, 1.2)


def arrows():
    b = line(11, 1, 11, 21, 1.2) | line(1, 11, 21, 11, 1.2)
    for (x0, y0, x1, y1) in ((11, 1, 8, 4), (11, 1, 14, 4), (11, 21, 8, 18), (11, 21, 14, 18),
                             (1, 11, 4, 8), (1, 11, 4, 14), (21, 11, 18, 8), (21, 11, 18, 14)):
        b |= line(x0, y0, x1, y1, 1.2)
    return b


def write(name, black, hx, hy):
    g = [[' '] * N for _ in range(N)]
    for (x, y) in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if 0 <= x + dx < N and 0 <= y + dy < N:
                    g[y + dy][x + dx] = '.'
    for (x, y) in black:
        if 0 <= x < N and 0 <= y < N:
            g[y][x] = '#'
    lines = ['/* XPM */', 'static const char* %s[] = {' % name.lower(), '"%d %d 3 1 %d %d",' % (N, N, hx, hy),
             '"  c None",', '". c #FFFFFF",', '"# c #000000",']
    for i, row in enumerate(g):
        lines.append('"%s"%s' % (''.join(row), ',' if i < N - 1 else ''))
    lines.append('};')
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name + '.xpm'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


lens = ring(9, 9, 7) | line(14, 14, 22, 22, 3)
write('CRZOOMP', lens | line(6, 9, 12, 9) | line(9, 6, 9, 12), 9, 9)
write('CRZOOMM', lens | line(6, 9, 12, 9), 9, 9)
write('CRPEN', poly([(1, 22), (4, 14), (18, 0), (22, 4), (8, 18)]) | line(4, 14, 8, 18), 1, 22)
write('CRBRUSH', line(20, 2, 9, 13, 2.4) | ring(5, 18, 4) | line(2, 21, 5, 18), 2, 21)
write('CRBUCKET', poly([(10, 2), (20, 12), (12, 20), (2, 10)]) | line(20, 12, 21, 20, 2), 21, 20)
write('CRDROPPER', line(1, 22, 14, 9, 2) | ring(17, 6, 4), 1, 22)
write('CRPAN', poly([(4, 10), (18, 10), (18, 20), (4, 20)]) | line(5, 10, 5, 3) | line(9, 10, 9, 2)
      | line(13, 10, 13, 2) | line(17, 10, 17, 4), 11, 12)
write('CRMOVE', arrows(), 11, 11)
write('CRMOVES', arrows() | rect(20, 20, 29, 29), 11, 11)
write('CRCROSSP', cross() | line(22, 26, 30, 26, 1.2) | line(26, 22, 26, 30, 1.2), 11, 11)
write('CRCROSSM', cross() | line(22, 26, 30, 26, 1.2), 11, 11)
write('CRCROSSN', cross(), 11, 11)
