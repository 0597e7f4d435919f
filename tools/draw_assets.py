#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draw Lumiver's pictures into src/assets/.

Redraw them all with, from the repository root:

    python3 tools/draw_assets.py

Every picture is drawn here from shapes (ellipses, polygons, curves, strokes)
by a small supersampling rasteriser, reduced to its palette and written by our
own PNG, ICO and GIF87a encoders. Only the standard library is used, and the
output is the same, byte for byte, on every run, so a redraw that changes
nothing leaves git clean.

Files written:
    icon-32.png, icon-16.png   16-colour indexed PNGs, transparent ground
    icon-48.png ... icon-256.png
                               the same drawing for the desktop's icon theme at
                               48, 64, 128 and 256 pixels: 8-bit RGBA PNGs, so
                               that the edges stay smooth
    lumiver.ico                the 16 and 32 pixel icons, 4-bit DIBs with AND masks
    icon.svg                   the icon as a scalable drawing
    panel.png                  32 x 32, 16 colours, the panel picture
    splash-rabbit.gif          296 x 177, 256-colour GIF87a, blue ground
    splash-sprite.gif          46 x 38, 256-colour GIF87a, blue ground
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# Geometry
# ---------------------------------------------------------------------------


def ellipse(cx, cy, rx, ry, angle=0.0, n=None):
    """Polygon of an ellipse, rotated by angle degrees."""
    if n is None:
        n = max(16, int(2.5 * math.pi * max(rx, ry)))
        n = min(n, 160)
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
    return pts


def circle(cx, cy, r, n=None):
    return ellipse(cx, cy, r, r, 0.0, n)


def arc(cx, cy, rx, ry, a0, a1, n=24):
    """Open polyline along an ellipse from angle a0 to a1 (degrees)."""
    pts = []
    for i in range(n + 1):
        t = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + rx * math.cos(t), cy + ry * math.sin(t)))
    return pts


def path(d, steps=14):
    """Flatten a path written as absolute SVG commands M L Q C Z.

    Returns a list of subpaths (lists of points). Subpaths are left open
    unless they end with Z; fills treat every subpath as closed anyway.
    """
    toks = d.replace(",", " ").split()
    subs, cur, i = [], None, 0
    cmd = None
    pos = (0.0, 0.0)

    def num():
        nonlocal i
        v = float(toks[i])
        i += 1
        return v

    while i < len(toks):
        t = toks[i]
        if t.isalpha():
            cmd = t
            i += 1
            if cmd == "Z":
                if cur:
                    subs.append(cur)
                cur = None
                continue
        if cmd == "M":
            if cur:
                subs.append(cur)
            pos = (num(), num())
            cur = [pos]
            cmd = "L"
        elif cmd == "L":
            pos = (num(), num())
            cur.append(pos)
        elif cmd == "Q":
            c1 = (num(), num())
            p1 = (num(), num())
            p0 = pos
            for s in range(1, steps + 1):
                u = s / steps
                a, b, c = (1 - u) ** 2, 2 * u * (1 - u), u * u
                cur.append((a * p0[0] + b * c1[0] + c * p1[0], a * p0[1] + b * c1[1] + c * p1[1]))
            pos = p1
        elif cmd == "C":
            c1 = (num(), num())
            c2 = (num(), num())
            p1 = (num(), num())
            p0 = pos
            for s in range(1, steps + 1):
                u = s / steps
                a, b = (1 - u) ** 3, 3 * u * (1 - u) ** 2
                c, e = 3 * u * u * (1 - u), u**3
                cur.append(
                    (
                        a * p0[0] + b * c1[0] + c * c2[0] + e * p1[0],
                        a * p0[1] + b * c1[1] + c * c2[1] + e * p1[1],
                    )
                )
            pos = p1
        else:
            raise ValueError("bad path command %r" % cmd)
    if cur:
        subs.append(cur)
    return subs


def as_shape(shape):
    """Accept one polygon or a list of polygons; return a list of polygons."""
    if shape and isinstance(shape[0][0], (int, float)):
        return [shape]
    return shape


def area(poly):
    s = 0.0
    for i in range(len(poly)):
        x0, y0 = poly[i - 1]
        x1, y1 = poly[i]
        s += x0 * y1 - x1 * y0
    return s / 2


def oriented(poly):
    """Same polygon, counter-clockwise in y-down terms, so unions add up."""
    return poly if area(poly) >= 0 else poly[::-1]


def move(shape, dx, dy):
    return [[(x + dx, y + dy) for x, y in p] for p in as_shape(shape)]


def stroke(pts, width, closed=False):
    """Outline of a polyline of the given width with round joins and caps."""
    hw = width / 2.0
    n = len(pts)
    segs = list(zip(pts, pts[1:]))
    if closed and n > 2:
        segs.append((pts[-1], pts[0]))
    out = []
    for (x0, y0), (x1, y1) in segs:
        dx, dy = x1 - x0, y1 - y0
        ln = math.hypot(dx, dy)
        if ln < 1e-9:
            continue
        nx, ny = -dy / ln * hw, dx / ln * hw
        out.append(oriented([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]))
    joints = max(8, min(24, int(2 * math.pi * hw)))
    for x, y in pts:
        out.append(oriented(circle(x, y, hw, joints)))
    return out


# ---------------------------------------------------------------------------
# Rasteriser: nonzero-winding scanline fill on a supersampled RGBA canvas
# ---------------------------------------------------------------------------


class Mask:
    """A set of canvas samples, one byte each (0 or 1)."""

    def __init__(self, canvas, data=None):
        self.w, self.h = canvas.W, canvas.H
        self.data = data if data is not None else bytearray(self.w * self.h)

    def __and__(self, other):
        return Mask.__new_from(self, bytearray(a & b for a, b in zip(self.data, other.data)))

    def __sub__(self, other):
        return Mask.__new_from(self, bytearray(a & (1 - b) for a, b in zip(self.data, other.data)))

    @staticmethod
    def __new_from(like, data):
        m = Mask.__new__(Mask)
        m.w, m.h, m.data = like.w, like.h, data
        return m


class Canvas:
    def __init__(self, w, h, ss=4, bg=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.W, self.H = w * ss, h * ss
        n = self.W * self.H
        self.ch = [bytearray([bg[k]]) * n for k in range(4)]

    # -- spans -------------------------------------------------------------
    def spans(self, shape):
        """Yield (row, x0, x1) runs of samples inside shape (nonzero rule)."""
        k = self.ss
        rows = {}
        for poly in as_shape(shape):
            m = len(poly)
            for i in range(m):
                x0, y0 = poly[i - 1]
                x1, y1 = poly[i]
                x0, y0, x1, y1 = x0 * k, y0 * k, x1 * k, y1 * k
                if y0 == y1:
                    continue
                d = 1
                if y0 > y1:
                    x0, y0, x1, y1, d = x1, y1, x0, y0, -1
                ja = max(0, math.ceil(y0 - 0.5))
                jb = min(self.H - 1, math.ceil(y1 - 0.5) - 1)
                if ja > jb:
                    continue
                slope = (x1 - x0) / (y1 - y0)
                for j in range(ja, jb + 1):
                    rows.setdefault(j, []).append((x0 + (j + 0.5 - y0) * slope, d))
        for j in sorted(rows):
            xs = sorted(rows[j])
            wind = 0
            start = 0.0
            for x, d in xs:
                was = wind
                wind += d
                if was == 0 and wind != 0:
                    start = x
                elif was != 0 and wind == 0:
                    a = max(0, math.ceil(start - 0.5))
                    b = min(self.W, math.ceil(x - 0.5))
                    if b > a:
                        yield j, a, b

    def mask(self, shape):
        m = Mask(self)
        W = self.W
        for j, a, b in self.spans(shape):
            m.data[j * W + a : j * W + b] = b"\x01" * (b - a)
        return m

    def _paint_run(self, i0, i1, colour):
        n = i1 - i0
        for c in range(4):
            self.ch[c][i0:i1] = bytes((colour[c],)) * n

    def fill(self, shape, colour, clip=None):
        if len(colour) == 3:
            colour = tuple(colour) + (255,)
        W = self.W
        for j, a, b in self.spans(shape):
            i0, i1 = j * W + a, j * W + b
            if clip is None:
                self._paint_run(i0, i1, colour)
            else:
                self._paint_clipped(i0, i1, colour, clip)

    def _paint_clipped(self, i0, i1, colour, clip):
        data = clip.data
        i = i0
        while i < i1:
            s = data.find(1, i, i1)
            if s < 0:
                return
            e = data.find(0, s, i1)
            if e < 0:
                e = i1
            self._paint_run(s, e, colour)
            i = e

    def fill_mask(self, m, colour):
        if len(colour) == 3:
            colour = tuple(colour) + (255,)
        self._paint_clipped(0, self.W * self.H, colour, m)

    def line(self, pts, width, colour, closed=False, clip=None):
        self.fill(stroke(pts, width, closed), colour, clip)

    # -- cartoon helpers ---------------------------------------------------
    def part(self, shape, fill, outline=None, width=0.0, shade=None, light=None):
        """An outlined, shaded shape.

        shade = (colour, dx, dy): the part of the shape not covered by itself
        moved by (-dx, -dy) takes the shade colour, a crescent on the side the
        light does not reach. light = (colour, shape): a highlight clipped to
        the part. The outline is stroked round every subpath first and the
        fill laid over it, so overlapping subpaths read as one silhouette.
        Returns the part's mask.
        """
        shape = [oriented(p) for p in as_shape(shape)]
        if outline is not None and width > 0:
            edge = []
            for p in shape:
                edge += stroke(p, width, closed=True)
            self.fill(edge, outline)
        m = self.mask(shape)
        if shade is None:
            self.fill_mask(m, fill)
        else:
            colour, dx, dy = shade
            self.fill_mask(m, colour)
            self.fill(move(shape, -dx, -dy), fill, clip=m)
        if light is not None:
            colour, lshape = light
            self.fill(lshape, colour, clip=m)
        return m

    # -- output ------------------------------------------------------------
    def pixels(self):
        """Box-filter the samples down to (r, g, b, a) pixels, row by row."""
        ss, W = self.ss, self.W
        n = ss * ss
        R, G, B, A = self.ch
        out = []
        opaque = A.count(255) == len(A)
        for y in range(self.h):
            for x in range(self.w):
                sr = sg = sb = sa = 0
                for j in range(y * ss, y * ss + ss):
                    base = j * W + x * ss
                    if opaque:
                        sr += sum(R[base : base + ss])
                        sg += sum(G[base : base + ss])
                        sb += sum(B[base : base + ss])
                    else:
                        for i in range(base, base + ss):
                            a = A[i]
                            sr += R[i] * a
                            sg += G[i] * a
                            sb += B[i] * a
                            sa += a
                if opaque:
                    out.append(((sr + n // 2) // n, (sg + n // 2) // n, (sb + n // 2) // n, 255))
                elif sa == 0:
                    out.append((0, 0, 0, 0))
                else:
                    out.append(
                        (
                            (sr + sa // 2) // sa,
                            (sg + sa // 2) // sa,
                            (sb + sa // 2) // sa,
                            (sa + n // 2) // n,
                        )
                    )
        return out


# ---------------------------------------------------------------------------
# Palette reduction
# ---------------------------------------------------------------------------


def dist2(a, b):
    dr, dg, db = a[0] - b[0], a[1] - b[1], a[2] - b[2]
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db


def median_cut(hist, n):
    """Reduce a {colour: count} histogram to at most n colours."""
    if n <= 0 or not hist:
        return []
    boxes = [sorted(hist.items())]
    while len(boxes) < n:
        best, score, chan = None, -1, 0
        for bi, box in enumerate(boxes):
            if len(box) < 2:
                continue
            pop = sum(c for _, c in box)
            for ch in range(3):
                lo = min(col[ch] for col, _ in box)
                hi = max(col[ch] for col, _ in box)
                s = (hi - lo) * math.sqrt(pop)
                if s > score:
                    best, score, chan = bi, s, ch
        if best is None or score <= 0:
            break
        box = sorted(boxes[best], key=lambda e: (e[0][chan], e[0]))
        total = sum(c for _, c in box)
        acc, cut = 0, 1
        for i, (_, c) in enumerate(box):
            acc += c
            if acc * 2 >= total:
                cut = min(max(i + 1, 1), len(box) - 1)
                break
        boxes[best : best + 1] = [box[:cut], box[cut:]]
    out = []
    for box in boxes:
        pop = sum(c for _, c in box)
        out.append(tuple((sum(col[k] * c for col, c in box) + pop // 2) // pop for k in range(3)))
    return sorted(set(out))


def quantise(pixels, size, keys, transparent=False):
    """Map pixels to a palette of at most size colours.

    keys are the flat colours the picture is painted with; they keep their
    exact values (so the splash ground stays pure blue) and come first. The
    remaining slots go to the blended edge colours. With transparent, index 0
    is the clear ground and pixels under half coverage fall to it.
    Returns (palette, indices).
    """
    pal = [(0, 0, 0)] if transparent else []
    used = {}
    for p in pixels:
        if transparent and p[3] < 128:
            continue
        c = p[:3]
        used[c] = used.get(c, 0) + 1
    for k in keys:
        k = tuple(k[:3])
        if k in used and k not in pal[1 if transparent else 0 :]:
            pal.append(k)
    fixed = set(pal[1:] if transparent else pal)
    rest = {c: n for c, n in used.items() if c not in fixed}
    room = size - len(pal)
    if room < 0:
        raise ValueError("too many key colours")
    if len(rest) <= room:
        extra = sorted(rest)
    else:
        extra = median_cut(rest, room)
    pal += [c for c in extra if c not in fixed]
    first = 1 if transparent else 0
    lookup = {}
    for i in range(first, len(pal)):
        lookup.setdefault(pal[i], i)
    idx = []
    for p in pixels:
        if transparent and p[3] < 128:
            idx.append(0)
            continue
        c = p[:3]
        i = lookup.get(c)
        if i is None:
            i = min(range(first, len(pal)), key=lambda k: (dist2(c, pal[k]), k))
            lookup[c] = i
        idx.append(i)
    return pal, idx


# ---------------------------------------------------------------------------
# Encoders
# ---------------------------------------------------------------------------


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(fn, w, h, pal, idx, depth, transparent=False):
    """Indexed PNG; with transparent, palette entry 0 is fully clear."""
    entries = 1 << depth
    pal = list(pal) + [(0, 0, 0)] * (entries - len(pal))
    raw = bytearray()
    per = 8 // depth
    for y in range(h):
        raw.append(0)
        row = idx[y * w : (y + 1) * w]
        if depth == 8:
            raw += bytes(row)
        else:
            for x in range(0, w, per):
                b = 0
                for k in range(per):
                    v = row[x + k] if x + k < w else 0
                    b |= v << (8 - depth * (k + 1))
                raw.append(b)
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, 3, 0, 0, 0))
    out += png_chunk(b"PLTE", b"".join(bytes(c) for c in pal))
    if transparent:
        out += png_chunk(b"tRNS", b"\x00")
    out += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += png_chunk(b"IEND", b"")
    with open(fn, "wb") as f:
        f.write(out)


def write_png_rgba(fn, w, h, pixels):
    """Truecolour PNG with an alpha channel; pixels are (r, g, b, a) rows."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for r, g, b, a in pixels[y * w : (y + 1) * w]:
            raw += bytes((r, g, b, a))
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    out += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += png_chunk(b"IEND", b"")
    with open(fn, "wb") as f:
        f.write(out)


def ico_dib(w, h, pal, idx):
    """A 4-bit icon image: BITMAPINFOHEADER, palette, XOR rows, AND mask.

    Index 0 is the clear ground: black in the colour table and set in the
    AND mask, so it leaves the screen untouched.
    """
    pal = [(0, 0, 0)] + list(pal[1:]) + [(0, 0, 0)] * (16 - len(pal))
    hdr = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 4, 0, 0, 0, 0, 16, 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in pal)
    xor_stride = ((w * 4 + 31) // 32) * 4
    and_stride = ((w + 31) // 32) * 4
    xor, andm = bytearray(), bytearray()
    for y in range(h - 1, -1, -1):
        row = idx[y * w : (y + 1) * w]
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, v in enumerate(row):
            line[x // 2] |= v << (4 if x % 2 == 0 else 0)
            if v == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        andm += bits
    return hdr + table + bytes(xor) + bytes(andm)


def write_ico(fn, images):
    """images: list of (size, palette, indices)."""
    head = struct.pack("<HHH", 0, 1, len(images))
    dir_, blobs = b"", b""
    offset = 6 + 16 * len(images)
    for size, pal, idx in images:
        blob = ico_dib(size, size, pal, idx)
        dir_ += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(blob), offset)
        blobs += blob
        offset += len(blob)
    with open(fn, "wb") as f:
        f.write(head + dir_ + blobs)


def lzw(indices, min_size=8):
    """GIF LZW: variable code width up to 12 bits, clear when the table is full."""
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    acc, nbits = 0, 0

    def emit(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    width = min_size + 1
    table = {}
    nxt = eoi + 1
    emit(clear, width)
    prefix = indices[0]
    for v in indices[1:]:
        key = (prefix, v)
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, width)
        if nxt < 4096:
            table[key] = nxt
            nxt += 1
            # The decoder adds its entry one code later, so it widens only
            # once the table has grown one past the current width.
            if nxt > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table = {}
            nxt = eoi + 1
            width = min_size + 1
        prefix = v
    emit(prefix, width)
    emit(eoi, width)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_gif(fn, w, h, pal, idx, bg_index):
    """GIF87a: 256-entry global table, one image, no extensions."""
    pal = list(pal) + [(0, 0, 0)] * (256 - len(pal))
    out = bytearray(b"GIF87a")
    out += struct.pack("<HHBBB", w, h, 0xF7, bg_index, 0)
    for c in pal:
        out += bytes(c)
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0)
    out.append(8)
    data = lzw(idx, 8)
    for i in range(0, len(data), 255):
        block = data[i : i + 255]
        out.append(len(block))
        out += block
    out.append(0)
    out.append(0x3B)
    with open(fn, "wb") as f:
        f.write(bytes(out))


# ---------------------------------------------------------------------------
# Pixel-art helpers (canvases drawn at one sample per pixel)
# ---------------------------------------------------------------------------


def grow(canvas, m):
    """The mask grown by one pixel in the eight directions."""
    W, H = canvas.W, canvas.H
    src = m.data
    out = bytearray(src)
    for y in range(H):
        for x in range(W):
            if src[y * W + x]:
                continue
            hit = 0
            for dy in (-1, 0, 1):
                yy = y + dy
                if 0 <= yy < H:
                    for dx in (-1, 0, 1):
                        xx = x + dx
                        if 0 <= xx < W and src[yy * W + xx]:
                            hit = 1
            out[y * W + x] = hit
    g = Mask(canvas)
    g.data = out
    return g


def sprite_part(canvas, shape, fill, outline, shade=None, light=None):
    """A pixel-art part: one-pixel outline, then fill, shade and highlight."""
    m = canvas.mask([oriented(p) for p in as_shape(shape)])
    canvas.fill_mask(grow(canvas, m) - m, outline)
    canvas.fill_mask(m, fill)
    if shade is not None:
        colour, dx, dy = shade
        canvas.fill_mask(m - canvas.mask(move(shape, -dx, -dy)), colour)
    if light is not None:
        colour, dx, dy = light
        canvas.fill_mask(m - canvas.mask(move(shape, dx, dy)) - canvas.mask(move(shape, -dx, -dy)), colour)
    return m


# ---------------------------------------------------------------------------
# The pictures
# ---------------------------------------------------------------------------

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
BLUE = (0, 0, 255)

SMILEY_YELLOW = (255, 220, 0)
SMILEY_LIGHT = (255, 244, 140)
SMILEY_SHADE = (230, 150, 0)

# Geometry per size, in that size's pixels, so that the small icon's eyes and
# outline land on whole pixels instead of blurring.
SMILEY = {
    32: dict(c=16.0, r=15.7, ow=2.2, eyes=((11.5, 12.0), (20.5, 12.0)), erx=1.9, ery=3.3,
             smile=(16.0, 15.5, 9.0, 8.0), sw=2.2, shade=1.8, light=(10.5, 7.5, 4.0, 2.2)),
    16: dict(c=8.0, r=7.9, ow=1.15, eyes=((5.5, 6.0), (10.5, 6.0)), erx=0.72, ery=1.75,
             smile=(8.0, 7.6, 4.4, 4.2), sw=1.1, shade=1.0, light=(5.2, 3.6, 1.8, 0.9)),
}


# The large icons are the 32-pixel drawing scaled: at these sizes every edge
# is smoothed anyway, so nothing needs to land on whole pixels.
LARGE_ICON_SIZES = (48, 64, 128, 256)


def scaled(params, k):
    """The geometry of SMILEY scaled by k, every length and place alike."""

    def scale(v):
        if isinstance(v, tuple):
            return tuple(scale(x) for x in v)
        return v * k

    return {name: scale(v) for name, v in params.items()}


def draw_smiley(size):
    p = SMILEY[size] if size in SMILEY else scaled(SMILEY[32], size / 32.0)
    # Fewer samples per pixel where the picture is large: the edges are as
    # smooth, and the drawing stays quick.
    cv = Canvas(size, size, ss=8 if size <= 64 else 4)
    c, r = p["c"], p["r"]
    cv.fill(circle(c, c, r, 96), BLACK)
    face = circle(c, c, r - p["ow"], 96)
    m = cv.mask(face)
    cv.fill_mask(m, SMILEY_SHADE)
    cv.fill(move(face, -p["shade"], -p["shade"]), SMILEY_YELLOW, clip=m)
    lx, ly, lrx, lry = p["light"]
    cv.fill(ellipse(lx, ly, lrx, lry, -35), SMILEY_LIGHT, clip=m)
    for ex, ey in p["eyes"]:
        cv.fill(ellipse(ex, ey, p["erx"], p["ery"]), BLACK)
    sx, sy, srx, sry = p["smile"]
    cv.line(arc(sx, sy, srx, sry, 28, 152, 32), p["sw"], BLACK)
    return cv, [SMILEY_YELLOW, BLACK, SMILEY_SHADE, SMILEY_LIGHT]


# The same drawing as the 32-pixel icon: the shade is the face minus itself
# moved up and left by 1.8, a crescent bounded by two arcs of radius 13.5;
# the smile is the 28..152 degree arc of the ellipse (16, 15.5, 9, 8) as two
# cubic curves, which simple renderers draw more reliably than an open arc.
ICON_SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <title>Lumiver</title>
  <circle cx="16" cy="16" r="13.5" fill="#ffdc00"/>
  <path d="M 24.603 5.597 A 13.5 13.5 0 1 1 5.597 24.603 A 13.5 13.5 0 0 0 24.603 5.597 Z" fill="#e69600"/>
  <ellipse cx="0" cy="0" rx="4" ry="2.2" fill="#fff48c" transform="translate(10.5 7.5) rotate(-35)"/>
  <circle cx="16" cy="16" r="14.6" fill="none" stroke="#000000" stroke-width="2.2"/>
  <ellipse cx="11.5" cy="12" rx="1.9" ry="3.3" fill="#000000"/>
  <ellipse cx="20.5" cy="12" rx="1.9" ry="3.3" fill="#000000"/>
  <path d="M 23.947 19.256 C 22.384 21.868 19.328 23.5 16 23.5 C 12.672 23.5 9.616 21.868 8.053 19.256" fill="none" stroke="#000000" stroke-width="2.2" stroke-linecap="round"/>
</svg>
"""

PANEL_GREY = (192, 192, 192)
HEAD = (60, 60, 78)
HEAD_SHADE = (30, 30, 42)
HEAD_LIGHT = (100, 100, 124)
RED = (220, 24, 24)
RED_SHADE = (130, 0, 10)
RED_LIGHT = (255, 110, 96)


def draw_panel():
    cv = Canvas(32, 32, ss=8, bg=PANEL_GREY + (255,))
    ow = 1.1
    # Ears lean back to the right; the red inner ear is one of the markings.
    back_ear = path("M 17 14 C 17 7, 22 1, 27.5 1.5 C 28 6, 24 12, 21 16 Z")
    front_ear = path("M 12 14 C 11 7, 14 1, 19 0.5 C 20.5 5, 18 11, 17 15 Z")
    cv.part(back_ear, HEAD, BLACK, ow, shade=(HEAD_SHADE, 0.8, 0.8))
    cv.fill(path("M 19.2 11.5 C 20 7, 23 3.5, 26 3 C 25.5 6, 23 10, 20.8 12.5 Z"), RED_SHADE)
    cv.part(front_ear, HEAD, BLACK, ow, shade=(HEAD_SHADE, 0.8, 0.6))
    cv.fill(path("M 13.6 11.5 C 13.3 7, 15 3, 17.6 2.3 C 18 6, 16.8 9.5, 15.8 12.5 Z"), RED)
    # A neck going down out of the picture keeps the head from floating.
    cv.part(path("M 16 24 L 26 24 L 28 32.5 L 17 32.5 Z"), HEAD, BLACK, ow, shade=(HEAD_SHADE, 1.2, 0))
    head = [ellipse(17.5, 18.5, 9.0, 7.0, -8), ellipse(10.0, 21.0, 5.6, 4.2, 10)]
    hm = cv.part(head, HEAD, BLACK, ow, shade=(HEAD_SHADE, 1.0, 1.2),
                 light=(HEAD_LIGHT, ellipse(19.5, 14.6, 4.0, 1.3, -6)))
    # Red band over the brow and a red stripe along the cheek.
    cv.line([(6.0, 16.0), (12.0, 13.2), (19.0, 12.4), (27.0, 14.5)], 2.4, RED, clip=hm)
    cv.line([(6.5, 17.0), (12.0, 14.5), (19.0, 13.8), (27.0, 16.0)], 0.7, RED_SHADE, clip=hm)
    cv.line([(18.0, 21.5), (23.5, 20.5)], 1.3, RED, clip=hm)
    # The white eye with its pupil looking forward.
    cv.part(ellipse(12.8, 17.8, 2.6, 3.1, -10), WHITE, BLACK, 0.9)
    cv.fill(ellipse(11.8, 18.4, 1.1, 1.7, -10), BLACK)
    cv.fill(ellipse(5.0, 20.2, 1.3, 1.0), RED)
    cv.line([(6.5, 23.5), (9.5, 24.3), (12.0, 23.4)], 0.8, BLACK)
    # The paw: a red glove with black knuckle lines and cuff.
    paw = [ellipse(6.2, 27.2, 4.2, 3.4, -15)]
    cv.part(paw, RED, BLACK, ow, shade=(RED_SHADE, 0.8, 0.8))
    for x0 in (4.4, 6.4, 8.4):
        cv.line([(x0 - 0.6, 24.6), (x0 + 0.3, 27.0)], 0.75, BLACK)
    cv.part([[(8.0, 29.0), (12.5, 27.0), (14.0, 30.2), (9.8, 32.5)]], BLACK, BLACK, 0.6)
    return cv, [PANEL_GREY, BLACK, HEAD, HEAD_SHADE, HEAD_LIGHT, RED, RED_SHADE, WHITE]


GREEN = (72, 190, 56)
GREEN_SHADE = (28, 118, 36)
GREEN_DARK = (44, 140, 44)
GREEN_LIGHT = (160, 232, 104)
CREAM = (206, 240, 150)
CREAM_SHADE = (140, 200, 90)
BAND = (226, 30, 36)
BAND_SHADE = (140, 8, 24)
BAND_LIGHT = (255, 126, 104)
NOSE = (24, 52, 24)
MOUTH = (120, 10, 20)
TONGUE = (236, 96, 110)


def draw_splash_rabbit():
    cv = Canvas(296, 177, ss=4, bg=BLUE + (255,))
    ow = 3.6
    # Ears, laid back by the run, towards the upper right.
    back_ear = path("M 140 74 C 176 46, 226 34, 284 44 C 262 60, 214 74, 168 90 Z")
    cv.part(back_ear, GREEN_DARK, BLACK, ow, shade=(GREEN_SHADE, 0, 4))
    front_ear = path("M 118 60 C 150 18, 214 0, 290 8 C 272 28, 214 50, 160 76 Z")
    cv.part(front_ear, GREEN, BLACK, ow, shade=(GREEN_SHADE, 0, 5),
            light=(GREEN_LIGHT, path("M 140 48 C 170 24, 220 10, 270 10 C 230 18, 180 32, 146 56 Z")))
    cv.fill(path("M 146 58 C 176 32, 226 18, 272 14 C 250 26, 206 44, 160 70 Z"), CREAM)
    cv.fill(path("M 154 64 C 184 42, 226 26, 262 19 C 240 32, 204 48, 164 72 Z"), CREAM_SHADE)
    # Body, leaning into the run, and the arm thrown forward.
    body = [ellipse(196, 160, 56, 40, -18)]
    bm = cv.part(body, GREEN, BLACK, ow, shade=(GREEN_SHADE, 10, 6),
                 light=(GREEN_LIGHT, ellipse(190, 128, 26, 6, -22)))
    cv.fill(ellipse(170, 168, 30, 22, -25), CREAM, clip=bm)
    cv.fill(ellipse(180, 176, 30, 14, -25), CREAM_SHADE, clip=bm)
    arm = stroke([(176, 140), (140, 156), (104, 152)], 20)
    cv.part(arm, GREEN, BLACK, ow, shade=(GREEN_SHADE, 0, 5))
    fist = [ellipse(94, 150, 15, 13, -10)]
    cv.part(fist, GREEN, BLACK, ow, shade=(GREEN_SHADE, 3, 4),
            light=(GREEN_LIGHT, ellipse(90, 143, 6, 3, -20)))
    for y in (144, 152):
        cv.line([(82, y), (92, y + 1)], 2.4, BLACK)
    # Head: skull, muzzle and cheek as one silhouette.
    head = [ellipse(124, 90, 50, 42, -6), ellipse(80, 106, 38, 26, 8), ellipse(108, 116, 34, 18, 4)]
    hm = cv.part(head, GREEN, BLACK, ow, shade=(GREEN_SHADE, 6, 7),
                 light=(GREEN_LIGHT, ellipse(128, 58, 28, 9, -8)))
    cv.fill(ellipse(78, 116, 30, 14, 6), CREAM, clip=hm)
    cv.fill(move([ellipse(78, 116, 30, 14, 6)], 0, 6), CREAM_SHADE, clip=hm & cv.mask(ellipse(78, 116, 30, 14, 6)))
    # Bandana round the brow, drawn inside the head's outline.
    band = path("M 60 86 C 80 60, 130 44, 180 58 L 180 80 C 136 66, 96 72, 66 100 Z")
    cv.fill(band, BAND, clip=hm)
    cv.fill(path("M 62 92 C 90 70, 134 62, 180 72 L 180 82 C 136 70, 96 74, 66 102 Z"), BAND_SHADE, clip=hm)
    cv.fill(path("M 84 66 C 110 54, 140 50, 170 56 C 140 56, 110 60, 88 72 Z"), BAND_LIGHT, clip=hm)
    cv.line(path("M 60 86 C 80 60, 130 44, 180 58")[0], 2.6, BLACK, clip=hm)
    cv.line(path("M 180 80 C 136 66, 96 72, 66 100")[0], 2.6, BLACK, clip=hm)
    # The knot at the back of the head and its two ends flying behind.
    tail_hi = path("M 176 62 C 196 44, 214 58, 240 36 C 242 50, 236 60, 250 70 C 224 72, 206 72, 184 78 Z")
    tail_lo = path("M 180 76 C 198 82, 212 98, 244 98 C 232 106, 230 116, 238 126 C 212 118, 196 102, 174 86 Z")
    cv.part(tail_lo, BAND, BLACK, ow, shade=(BAND_SHADE, 0, 5))
    cv.part(tail_hi, BAND, BLACK, ow, shade=(BAND_SHADE, 0, 5),
            light=(BAND_LIGHT, path("M 190 56 C 204 50, 218 54, 236 42 C 222 56, 206 60, 192 62 Z")))
    cv.part([ellipse(178, 72, 11, 10, 20)], BAND, BLACK, ow, shade=(BAND_SHADE, 2, 3),
            light=(BAND_LIGHT, ellipse(175, 67, 4, 2.5, 20)))
    # Eye: white, a pupil looking ahead, a glint.
    cv.part([ellipse(100, 84, 13, 17, -8)], WHITE, BLACK, 3.0)
    cv.fill(ellipse(94, 88, 6.5, 9.5, -8), BLACK)
    cv.fill(circle(91.5, 83, 2.6), WHITE)
    cv.line(arc(100, 84, 16, 20, 200, 300, 20), 3.0, BLACK, clip=hm)
    # Nose, mouth and tooth.
    cv.part([ellipse(46, 99, 8, 6, -10)], NOSE, BLACK, 2.0, light=(GREEN_LIGHT, ellipse(43, 96, 3, 1.6, -10)))
    mouth = path("M 54 114 C 70 132, 96 134, 118 120 C 104 142, 72 144, 54 114 Z")
    cv.part(mouth, MOUTH, BLACK, 2.8)
    cv.fill(ellipse(88, 136, 14, 5, -8), TONGUE, clip=cv.mask(mouth))
    cv.part([[(66, 124), (78, 127), (77, 137), (66, 134)]], WHITE, BLACK, 2.2)
    cv.line([(112, 112), (122, 126)], 2.6, BLACK)
    keys = [BLUE, BLACK, WHITE, GREEN, GREEN_SHADE, GREEN_DARK, GREEN_LIGHT, CREAM, CREAM_SHADE,
            BAND, BAND_SHADE, BAND_LIGHT, NOSE, MOUTH, TONGUE]
    return cv, keys


SPRITE_RED = (220, 32, 32)
SPRITE_RED_SHADE = (140, 0, 24)
SPRITE_RED_LIGHT = (255, 120, 96)
SPRITE_MUZZLE = (255, 200, 170)
GUN = (48, 200, 64)
GUN_SHADE = (0, 116, 32)
GUN_LIGHT = (170, 255, 130)
SPRITE_OUTLINE = (24, 0, 16)


def draw_splash_sprite():
    cv = Canvas(46, 38, ss=1, bg=BLUE + (255,))
    red = dict(shade=(SPRITE_RED_SHADE, 1, 1), light=(SPRITE_RED_LIGHT, 1, 1))
    o = SPRITE_OUTLINE
    # Back to front: far ear, far leg, body, tail, near leg, head, near ear.
    sprite_part(cv, path("M 24 8 C 20 3, 13 1, 6 1 C 10 4, 16 7, 23 11 Z"), SPRITE_RED_SHADE, o)
    sprite_part(cv, stroke([(19, 26), (12, 29.5)], 4.0) + [ellipse(7.0, 31.0, 4.5, 2.0, -15)], SPRITE_RED, o, **red)
    sprite_part(cv, [ellipse(22.5, 22.0, 5.5, 7.0, 30)], SPRITE_RED, o, **red)
    sprite_part(cv, [circle(16.0, 20.5, 2.2)], SPRITE_MUZZLE, o)
    sprite_part(cv, stroke([(25, 26), (29, 31)], 4.0) + [ellipse(33.0, 34.5, 4.8, 2.0, 0)], SPRITE_RED, o, **red)
    sprite_part(cv, [ellipse(28.0, 12.0, 6.5, 5.5), ellipse(33.5, 14.0, 4.5, 3.2)], SPRITE_RED, o, **red)
    sprite_part(cv, path("M 25 10 C 20 6.5, 11 4.5, 3 6 C 9 8.5, 16 11, 24 13.5 Z"), SPRITE_RED, o,
                light=(SPRITE_RED_LIGHT, 0, 1))
    cv.fill(ellipse(34.5, 15.5, 3.0, 1.5), SPRITE_MUZZLE)
    cv.fill([[(29.0, 8.0), (32.0, 8.0), (32.0, 12.0), (29.0, 12.0)]], WHITE)
    cv.fill([[(31.0, 9.0), (32.0, 9.0), (32.0, 12.0), (31.0, 12.0)]], BLACK)
    cv.fill([[(37.0, 12.0), (39.0, 12.0), (39.0, 14.0), (37.0, 14.0)]], BLACK)
    # The blaster held out in front: a stock block, a long barrel with a
    # flared muzzle, and a grip under the fist.
    gun = [[(27, 15), (35, 15), (35, 20), (27, 20)], [(35, 16), (43, 16), (43, 19), (35, 19)],
           [(43, 15), (45, 15), (45, 20), (43, 20)], [(29, 20), (32, 20), (31, 24), (28, 24)]]
    sprite_part(cv, gun, GUN, o, shade=(GUN_SHADE, 0, 1), light=(GUN_LIGHT, 0, 1))
    cv.fill([[(36, 17), (42, 17), (42, 18), (36, 18)]], GUN_LIGHT)
    sprite_part(cv, stroke([(23, 18), (29, 20.5)], 3.0) + [circle(30.5, 20.5, 2.0)], SPRITE_RED, o, **red)
    keys = [BLUE, o, BLACK, WHITE, SPRITE_RED, SPRITE_RED_SHADE, SPRITE_RED_LIGHT, SPRITE_MUZZLE,
            GUN, GUN_SHADE, GUN_LIGHT]
    return cv, keys


# ---------------------------------------------------------------------------


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "src", "assets")
    os.makedirs(out, exist_ok=True)

    icons = []
    for size in (32, 16):
        cv, keys = draw_smiley(size)
        pal, idx = quantise(cv.pixels(), 16, keys, transparent=True)
        write_png(os.path.join(out, "icon-%d.png" % size), size, size, pal, idx, 4, transparent=True)
        icons.append((size, pal, idx))
    write_ico(os.path.join(out, "lumiver.ico"), icons)
    for size in LARGE_ICON_SIZES:
        cv, _ = draw_smiley(size)
        write_png_rgba(os.path.join(out, "icon-%d.png" % size), size, size, cv.pixels())
    with open(os.path.join(out, "icon.svg"), "w", newline="\n") as f:
        f.write(ICON_SVG)

    cv, keys = draw_panel()
    pal, idx = quantise(cv.pixels(), 16, keys)
    write_png(os.path.join(out, "panel.png"), 32, 32, pal, idx, 4)

    for name, draw in (("splash-rabbit.gif", draw_splash_rabbit), ("splash-sprite.gif", draw_splash_sprite)):
        cv, keys = draw()
        pal, idx = quantise(cv.pixels(), 256, keys)
        write_gif(os.path.join(out, name), cv.w, cv.h, pal, idx, pal.index(BLUE))
    return 0


if __name__ == "__main__":
    sys.exit(main())
