#!/usr/bin/env python3
"""Draws the program's demonstration animations (resources/autoPlay/*.gif).

Simple original drawings: sixteen crowns on an arch with one highlighted, and
the tool of the step sweeping across. Written as GIF89a with no third-party
module; run it again after changing a drawing.
"""
import math
import os
import struct
import sys

NAMES = [
    "auto_paly_cut_model", "auto_play_polish", "auto_play_fill_hole", "auto_play_remove_bracket",
    "auto_play_remove_attach", "auto_play_maxillary_marks_tooth", "auto_play_mandible_marks_tooth",
    "auto_play_maxillary_split_tooth", "auto_play_mandible_split_tooth", "auto_play_maxillary_tooth_root",
    "auto_play_mandible_tooth_root", "auto_play_maxillary_FACC", "auto_play_mandible_FACC", "auto_play_adjust_coord",
]
ACCENTS = [(60, 140, 231), (232, 145, 58), (142, 95, 214), (43, 164, 113), (216, 69, 69), (65, 134, 170),
           (65, 134, 170), (201, 130, 43), (201, 130, 43), (107, 123, 136), (107, 123, 136), (19, 207, 94),
           (19, 207, 94), (226, 72, 72)]
WIDTH, HEIGHT, FRAMES = 160, 128, 8
WHITE, CROWN, ACCENT, AXIS = 0, 1, 2, 3


def lzw(indices, min_code_size):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bits, nbits = bytearray(), 0, 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    size, next_code = min_code_size + 1, end + 1
    emit(clear, size)
    current = (indices[0],)
    for value in indices[1:]:
        candidate = current + (value,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current], size)
        if next_code < 4096:
            table[candidate] = next_code
            if next_code == (1 << size) and size < 12:
                size += 1
            next_code += 1
        else:
            emit(clear, size)
            table = {(i,): i for i in range(clear)}
            size, next_code = min_code_size + 1, end + 1
        current = (value,)
    emit(table[current], size)
    emit(end, size)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def frame_pixels(index, frame, upper, coord):
    pixels = bytearray(WIDTH * HEIGHT)

    def disc(cx, cy, r, colour):
        for y in range(max(0, int(cy - r)), min(HEIGHT, int(cy + r) + 1)):
            for x in range(max(0, int(cx - r)), min(WIDTH, int(cx + r) + 1)):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    pixels[y * WIDTH + x] = colour

    def line(x0, y0, x1, y1, colour):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for s in range(steps + 1):
            t = s / steps
            disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 1.2, colour)

    for k in range(16):
        a = math.pi * (0.1 + 0.8 * k / 15)
        x = WIDTH / 2 + 58 * math.cos(a)
        dip = 64 * (1 - math.sin(a))
        y = HEIGHT - 30 - dip if upper else 30 + dip
        disc(x, y, 6, ACCENT if k == (frame * 2 + index) % 16 else CROWN)
    t = frame / (FRAMES - 1)
    if coord:
        angle = t * math.pi / 4
        cx, cy, r = WIDTH / 2, HEIGHT / 2, 44
        line(cx - r * math.cos(angle), cy - r * math.sin(angle), cx + r * math.cos(angle), cy + r * math.sin(angle),
             ACCENT)
        line(cx + r * math.sin(angle), cy - r * math.cos(angle), cx - r * math.sin(angle), cy + r * math.cos(angle),
             AXIS)
    else:
        x = 12 + t * (WIDTH - 24)
        line(x, 8, x, HEIGHT - 8, ACCENT)
    return bytes(pixels)


def write_gif(path, index, name):
    palette = [(255, 255, 255), (221, 227, 232), ACCENTS[index], (60, 140, 231)]
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", WIDTH, HEIGHT, 0xF1, 0, 0)  # global table of 4 colours
    for colour in palette:
        data += bytes(colour)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for frame in range(FRAMES):
        data += b"\x21\xF9\x04\x04" + struct.pack("<H", 25) + b"\x00\x00"  # 250 ms
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
        pixels = frame_pixels(index, frame, "mandible" not in name, name == "auto_play_adjust_coord")
        data.append(2)
        encoded = lzw(pixels, 2)
        for start in range(0, len(encoded), 255):
            chunk = encoded[start:start + 255]
            data.append(len(chunk))
            data += chunk
        data.append(0)
    data += b"\x3B"
    with open(path, "wb") as f:
        f.write(data)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../resources/autoPlay")
    os.makedirs(folder, exist_ok=True)
    for index, name in enumerate(NAMES):
        write_gif(os.path.join(folder, name + ".gif"), index, name)


if __name__ == "__main__":
    main()
