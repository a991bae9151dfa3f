#!/usr/bin/env python3
"""Draws the game's interface sprites into this folder as small PNGs.

Every picture is made here from plain shapes (polygons, discs, rings, rounded boxes, thick
strokes), anti-aliased by sampling each pixel 4 x 4 times, and written with zlib alone, so
the script needs nothing beyond Python 3. Run it after changing a shape:

    python3 assets/sprites/make_sprites.py

Sprites are found by name (assets/sprites/NAME.png, platform/ui/Sprite.h). Three kinds:
- tiles (the menu's sound and music switches): a whole button face, background included, so
  the scene shows them untinted;
- marks (riding icons, selection frames): white on transparent, tinted by the scene's colour
  and laid over a button's own background;
- the loading screen's bar and ring, gold, drawn in part as the load goes on;
- gun pictures for the weapon shop: a dark outline on a light card, and the empty slot's
  dashed outline.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4  # per pixel and axis

WHITE = (1.0, 1.0, 1.0, 1.0)
TILE = (0.13, 0.30, 0.26, 0.95)  # the menu's button green
OFF_RED = (0.86, 0.22, 0.18, 1.0)
GOLD = (1.0, 0.80, 0.25, 1.0)
LIGHT_GOLD = (1.0, 0.93, 0.66, 1.0)
CARD = (0.93, 0.91, 0.85, 1.0)    # the gun pictures' background
STEEL = (0.17, 0.19, 0.22, 1.0)
WOOD = (0.55, 0.34, 0.18, 1.0)


# Shapes: each is a function (x, y) -> inside, on a canvas of 0..1 both ways, y down.

def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def arc(cx, cy, r, width, start_deg, end_deg):
    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) > width / 2:
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx))
        return start_deg <= angle <= end_deg
    return inside


def stroke(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2
    return inside


def box(x0, y0, x1, y1, radius=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + 1e-12
    return inside


def frame(inset, width, radius):
    outer = box(inset, inset, 1 - inset, 1 - inset, radius)
    inner = box(inset + width, inset + width, 1 - inset - width, 1 - inset - width, max(0.0, radius - width))
    return lambda x, y: outer(x, y) and not inner(x, y)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


# Pictures.

def render(width, height, layers):
    """layers: (shape, rgba) drawn in order, later over earlier; shapes see the picture as
    0..1 both ways whatever its size. Returns rows of RGBA bytes."""
    rows = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) / (width * SAMPLES)
                    y = (py * SAMPLES + sy + 0.5) / (height * SAMPLES)
                    # Each covering layer is blended over the ones before it (premultiplied).
                    cr = cg = cb = ca = 0.0
                    for shape, (lr, lg, lb, la) in layers:
                        if shape(x, y):
                            cr = lr * la + cr * (1 - la)
                            cg = lg * la + cg * (1 - la)
                            cb = lb * la + cb * (1 - la)
                            ca = la + ca * (1 - la)
                    r += cr
                    g += cg
                    b += cb
                    a += ca
            n = SAMPLES * SAMPLES
            a /= n
            # Stored straight (not premultiplied), as PNG wants.
            if a > 0:
                r, g, b = r / n / a, g / n / a, b / n / a
            row += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))
        rows.append(bytes(row))
    return rows


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def speaker():
    return polygon([(0.22, 0.40), (0.36, 0.40), (0.54, 0.24), (0.54, 0.76), (0.36, 0.60), (0.22, 0.60)])


def note():
    head = disc(0.38, 0.70, 0.11)
    stem = box(0.45, 0.22, 0.51, 0.70)
    flag = polygon([(0.45, 0.22), (0.74, 0.32), (0.74, 0.42), (0.51, 0.34)])
    return union(head, stem, flag)


def gun_shape(*parts):
    """Gun outlines are drawn on a 200 x 100 grid (muzzle to the right)."""
    def scaled(shape_points):
        return polygon([(x / 200.0, y / 100.0) for x, y in shape_points])
    return union(*(scaled(p) for p in parts))


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def gun(steel, wood=()):
    layers = [(box(0.0, 0.0, 1.0, 1.0, 0.08), CARD)]
    if wood:
        layers.append((gun_shape(*wood), WOOD))
    layers.append((gun_shape(*steel), STEEL))
    return ((192, 96), layers)


def guns():
    rifle_stock = [(12, 44), (62, 38), (62, 54), (12, 66)]
    return {
        "GunScoutPistol": gun([rect(62, 30, 148, 46), [(70, 46), (96, 46), (90, 84), (62, 84)], rect(98, 46, 104, 58)]),
        "GunFieldRifle": gun([rect(60, 34, 112, 50), rect(112, 39, 190, 45), rect(84, 50, 94, 64)], [rifle_stock]),
        "GunPumpShotgun": gun([rect(56, 34, 92, 52), rect(92, 36, 188, 44), rect(92, 46, 170, 51)],
                              [[(10, 42), (58, 38), (58, 54), (10, 64)], rect(118, 44, 150, 56)]),
        "GunLeverCarbine": gun([rect(58, 34, 88, 50), rect(88, 38, 178, 44), [(64, 50), (88, 50), (84, 62), (66, 62)]],
                               [rifle_stock, rect(100, 44, 150, 50)]),
        "GunMarksmanRifle": gun([rect(60, 34, 112, 50), rect(112, 39, 192, 45), rect(70, 18, 122, 27),
                                 rect(80, 27, 86, 34), rect(104, 27, 110, 34), rect(84, 50, 94, 62)], [rifle_stock]),
        "GunTwinBarrel": gun([rect(56, 34, 84, 52), rect(84, 32, 190, 39), rect(84, 41, 190, 48)],
                             [[(10, 44), (58, 38), (58, 54), (10, 66)], rect(96, 48, 140, 54)]),
        "GunLongHunter": gun([rect(48, 38, 84, 50), rect(84, 41, 196, 46)],
                             [[(4, 44), (50, 40), (50, 52), (4, 62)], rect(84, 46, 160, 51)]),
        "GunHeavyMagnum": gun([rect(96, 32, 176, 44), [(70, 28), (98, 28), (98, 50), (70, 50)], rect(80, 22, 92, 28),
                               rect(90, 50, 96, 60)],
                              [[(64, 46), (84, 46), (78, 86), (52, 86)]]),
    }


def empty_slot():
    """A loadout slot with no gun yet: a faint card inside a dashed outline, and a plus that
    asks for one. Drawn on the gun pictures' 2:1 card, so widths are given per axis."""
    outer = box(0.02, 0.04, 0.98, 0.96, 0.06)
    inner = box(0.035, 0.07, 0.965, 0.93, 0.05)
    def dashed(x, y):
        if not outer(x, y) or inner(x, y):
            return False
        # Dashes run along each side: across the top and bottom by x, down the sides by y.
        along = y * 6 if (x < 0.035 or x > 0.965) else x * 12
        return along % 1.0 < 0.6
    plus = union(box(0.47, 0.30, 0.53, 0.70), box(0.40, 0.46, 0.60, 0.54))
    return ((192, 96), [(inner, (1.0, 1.0, 1.0, 0.08)), (dashed, (1.0, 1.0, 1.0, 0.55)), (plus, (1.0, 1.0, 1.0, 0.55))])


def tile(glyph, off):
    background = box(0.0, 0.0, 1.0, 1.0, 0.16)
    layers = [(background, TILE), (glyph, WHITE)]
    if off:
        layers.append((stroke(0.22, 0.22, 0.80, 0.80, 0.09), OFF_RED))
    return layers


def sprites():
    waves = union(arc(0.54, 0.50, 0.14, 0.055, -50, 50), arc(0.54, 0.50, 0.25, 0.055, -50, 50))
    arrow_left = polygon([(0.08, 0.50), (0.50, 0.10), (0.50, 0.33), (0.92, 0.33), (0.92, 0.67), (0.50, 0.67), (0.50, 0.90)])
    mirror = lambda shape: (lambda x, y: shape(1 - x, y))
    turn = lambda shape: (lambda x, y: shape(y, x))          # left becomes up
    flip = lambda shape: (lambda x, y: shape(x, 1 - y))      # up becomes down
    chevron = lambda top: polygon([(0.50, top), (0.84, top + 0.30), (0.84, top + 0.44), (0.50, top + 0.16),
                                   (0.16, top + 0.44), (0.16, top + 0.30)])
    brake_disc = union(ring(0.50, 0.50, 0.30, 0.10), disc(0.50, 0.50, 0.07),
                       box(0.44, 0.10, 0.56, 0.34, 0.03))  # disc, hub and the calliper on top
    check = union(stroke(0.80, 0.17, 0.85, 0.22, 0.04), stroke(0.85, 0.22, 0.92, 0.11, 0.04))
    padlock = union(box(0.62, 0.18, 0.86, 0.36, 0.03), arc(0.74, 0.18, 0.075, 0.045, 0, 180))
    return {
        **guns(),
        "GunSlotEmpty": empty_slot(),
        # The menu's switches: the speaker for sound effects, a note for music.
        "SoundOn": (128, tile(union(speaker(), waves), False)),
        "SoundOff": (128, tile(speaker(), True)),
        "MusicOn": (128, tile(note(), False)),
        "MusicOff": (128, tile(note(), True)),
        # Riding buttons.
        "SteerLeft": (96, [(arrow_left, WHITE)]),
        "SteerRight": (96, [(mirror(arrow_left), WHITE)]),
        "Gas": (96, [(turn(arrow_left), WHITE)]),
        "Reverse": (96, [(flip(turn(arrow_left)), WHITE)]),
        "Boost": (96, [(union(chevron(0.14), chevron(0.44)), WHITE)]),
        "Brake": (96, [(brake_disc, WHITE)]),
        # Selection marks: a frame round the chosen gun or level, open or locked.
        "GunSelected": (96, [(frame(0.02, 0.06, 0.08), GOLD), (disc(0.86, 0.16, 0.10), GOLD), (check, TILE)]),
        "LevelOpen": (96, [(frame(0.02, 0.06, 0.08), GOLD)]),
        "LevelLocked": (96, [(frame(0.02, 0.06, 0.08), OFF_RED), (padlock, OFF_RED)]),
        # The loading screen: a bar filled from the left and a ring filled round, gold with a
        # lighter band so that the filled part reads as lit.
        "LoadingBar": ((480, 16), [(box(0.0, 0.0, 1.0, 1.0, 0.012), GOLD),
                                   (box(0.004, 0.18, 0.996, 0.42, 0.004), LIGHT_GOLD)]),
        "LoadingCircle": (128, [(ring(0.50, 0.50, 0.40, 0.14), GOLD), (ring(0.50, 0.50, 0.43, 0.035), LIGHT_GOLD)]),
    }


def main():
    for name, (size, layers) in sprites().items():
        width, height = size if isinstance(size, tuple) else (size, size)
        path = os.path.join(HERE, name + ".png")
        write_png(path, width, height, render(width, height, layers))
        print(path)


if __name__ == "__main__":
    main()
