#!/usr/bin/env python3
"""Draws the tree and drag pictures of the main window as small PNG files.

Run from this folder: python3 make_icons.py
"""
import struct
import zlib


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c + (255,) if len(c) == 3 else c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c, edge=None):
        for y in range(self.h):
            for x in range(self.w):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r:
                    self.set(x, y, edge if edge and d > (r - 1) ** 2 else c)

    def png(self, path):
        raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in self.px)

        def chunk(tag, data):
            return (struct.pack(">I", len(data)) + tag + data +
                    struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


BLACK = (40, 40, 40)
YELLOW = (240, 200, 60)
DARKYEL = (170, 130, 20)
WHITE = (255, 255, 255)
BLUE = (40, 90, 200)
RED = (210, 30, 30)
GREEN = (30, 150, 50)
GREY = (150, 150, 150)
BROWN = (130, 80, 30)
ORANGE = (240, 140, 20)


def folder(open_):
    c = Canvas(16, 16)
    c.fill(1, 3, 6, 4, DARKYEL)
    c.fill(1, 4, 14, 13, YELLOW)
    c.frame(1, 4, 14, 13, DARKYEL)
    if open_:
        c.fill(3, 7, 15, 13, (250, 225, 120))
        c.line(3, 7, 15, 7, DARKYEL)
        c.line(3, 7, 1, 13, DARKYEL)
        c.line(15, 7, 14, 13, DARKYEL)
    return c


def book(open_):
    c = Canvas(16, 16)
    if open_:
        c.fill(1, 3, 7, 13, WHITE)
        c.fill(8, 3, 14, 13, WHITE)
        c.frame(1, 3, 7, 13, BLUE)
        c.frame(8, 3, 14, 13, BLUE)
        for y in (5, 7, 9, 11):
            c.line(3, y, 6, y, GREY)
            c.line(10, y, 13, y, GREY)
    else:
        c.fill(3, 1, 13, 14, BLUE)
        c.frame(3, 1, 13, 14, (20, 50, 130))
        c.fill(4, 2, 5, 13, (20, 50, 130))
        c.fill(7, 4, 11, 6, WHITE)
    return c


def liste():
    c = Canvas(16, 16)
    c.fill(2, 1, 13, 14, WHITE)
    c.frame(2, 1, 13, 14, GREY)
    for y in (4, 7, 10):
        c.fill(4, y, 5, y + 1, BLUE)
        c.line(7, y, 11, y, BLACK)
    return c


def schutzobjekt():
    c = Canvas(16, 16)
    c.fill(0, 6, 15, 10, GREY)
    c.line(0, 6, 15, 6, BLACK)
    c.line(0, 10, 15, 10, BLACK)
    c.fill(6, 5, 9, 11, BROWN)
    return c


def punkt(station, sensor=None):
    c = Canvas(16, 16)
    if station:
        c.fill(2, 2, 11, 11, ORANGE)
        c.frame(2, 2, 11, 11, BLACK)
        c.line(8, 3, 5, 7, BLACK)
        c.line(5, 7, 8, 7, BLACK)
        c.line(8, 7, 5, 10, BLACK)
    else:
        c.disc(6.5, 6.5, 5, RED, BLACK)
        c.disc(6.5, 6.5, 1.5, WHITE)
    if sensor:
        c.fill(10, 10, 15, 15, BLUE if sensor == "VL" else GREEN)
        c.frame(10, 10, 15, 15, BLACK)
    return c


def sensor(upper, netz=None):
    c = Canvas(16, 16)
    body = BLUE if not upper else GREEN
    c.fill(2, 3, 12, 13, body)
    c.frame(2, 3, 12, 13, BLACK)
    c.line(7, 0, 7, 3, BLACK)
    c.fill(4, 5, 10, 7, WHITE)
    if netz:
        col = YELLOW if netz == "NZ" else RED
        c.fill(10, 10, 15, 15, col)
        c.frame(10, 10, 15, 15, BLACK)
        if netz == "NZ":
            c.line(12, 11, 12, 14, BLACK)
            c.line(13, 11, 13, 14, BLACK)
        else:
            c.line(11, 11, 14, 14, WHITE)
            c.line(14, 11, 11, 14, WHITE)
    return c


def grafik():
    c = Canvas(16, 16)
    c.fill(1, 1, 14, 14, WHITE)
    c.frame(1, 1, 14, 14, GREY)
    pts = [(2, 12), (5, 8), (8, 10), (11, 4), (13, 6)]
    for a, b in zip(pts, pts[1:]):
        c.line(a[0], a[1], b[0], b[1], RED)
    return c


def drag(kind):
    c = Canvas(32, 32)
    if kind == "Stop":
        c.disc(15.5, 15.5, 13, RED)
        c.disc(15.5, 15.5, 9, (0, 0, 0, 0))
        for i in range(-1, 2):
            c.line(7 + i, 7, 24 + i, 24, RED)
        return c
    c.fill(2, 2, 29, 29, (255, 255, 255, 200))
    c.frame(2, 2, 29, 29, BLACK)
    inner = schutzobjekt() if kind == "SO" else punkt(False)
    for y in range(16):
        for x in range(16):
            p = inner.px[y][x]
            if p[3]:
                c.set(8 + x, 8 + y, p)
    c.line(22, 20, 27, 25, BLACK)
    c.line(27, 25, 27, 20, BLACK)
    c.line(27, 25, 22, 25, BLACK)
    return c


def main():
    pics = {
        "closed": folder(False), "open": folder(True),
        "bookclosed": book(False), "bookopen": book(True),
        "list": liste(), "SO": schutzobjekt(), "grafik1": grafik(),
        "TP": punkt(False), "LA": punkt(True),
        "TP_VL": punkt(False, "VL"), "TP_VLL": punkt(False, "VLL"),
        "LA_VL": punkt(True, "VL"), "LA_VLL": punkt(True, "VLL"),
        "VL": sensor(False), "VLL": sensor(True),
        "VL_NZ": sensor(False, "NZ"), "VLL_NZ": sensor(True, "NZ"),
        "VL_NZ_ERR": sensor(False, "ERR"), "VLL_NZ_ERR": sensor(True, "ERR"),
        "DragSO": drag("SO"), "DragMP": drag("MP"), "DragStop": drag("Stop"),
    }
    for name, canvas in pics.items():
        canvas.png(name + ".png")


if __name__ == "__main__":
    main()
