#!/usr/bin/env python3
"""Draws the web app's icons (web/icon-192.png, web/icon-512.png): a round race track with a
runner on it, on the game's night blue. Run it again after changing the drawing."""
import math
import struct
import sys
import zlib
from pathlib import Path

BLUE = (43, 45, 110)
TRACK = (255, 200, 69)
LANE = (255, 248, 231)
RUNNER = (255, 92, 138)


def pixel(x, y):
    """Colour at (x, y) in a unit square, with a coverage in [0, 1] for the edges."""
    cx, cy = x - 0.5, y - 0.5
    r = math.hypot(cx, cy)
    colour = BLUE
    if 0.26 <= r <= 0.40:
        colour = TRACK
        if abs(r - 0.33) < 0.012 and int((math.atan2(cy, cx) + math.pi) / (math.pi / 10)) % 2 == 0:
            colour = LANE
    bx, by = 0.5 + 0.33 * math.cos(-0.9), 0.5 + 0.33 * math.sin(-0.9)
    if math.hypot(x - bx, y - by) < 0.085:
        colour = RUNNER
    return colour


def png(size):
    rows = []
    samples = 3
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            acc = [0, 0, 0]
            for sj in range(samples):
                for si in range(samples):
                    c = pixel((i + (si + 0.5) / samples) / size, (j + (sj + 0.5) / samples) / size)
                    for k in range(3):
                        acc[k] += c[k]
            row += bytes(round(a / samples**2) for a in acc)
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "web")
    for size in (192, 512):
        (out / f"icon-{size}.png").write_bytes(png(size))
        print(out / f"icon-{size}.png")
