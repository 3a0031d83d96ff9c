#!/usr/bin/python3
# Makes the value_* fixtures of the image value and texture tests with
# Pillow; run from this folder. The files are committed: run again only to
# change them, and say so in README.
import struct
import zlib

from PIL import Image, PngImagePlugin


def bands(mode, size, colours):
    """Vertical bands of equal width, left to right."""
    w, h = size
    im = Image.new(mode, size)
    for x in range(w):
        c = colours[x * len(colours) // w]
        for y in range(h):
            im.putpixel((x, y), c)
    return im


# 300 x 200 RGBA: four quadrants, the lower right one fully transparent.
logo = Image.new("RGBA", (300, 200), (255, 0, 0, 255))
for x in range(300):
    for y in range(200):
        if x >= 150 and y < 100:
            logo.putpixel((x, y), (0, 255, 0, 255))
        elif x < 150 and y >= 100:
            logo.putpixel((x, y), (0, 0, 255, 255))
        elif x >= 150 and y >= 100:
            logo.putpixel((x, y), (255, 255, 255, 0))
logo.save("value_logo.png")

# 48 x 36 palette picture with tRNS: red opaque, blue fully transparent,
# green half transparent (alpha 128), in three bands of 16 columns.
pal = Image.new("P", (48, 36))
pal.putpalette([255, 0, 0, 0, 0, 255, 0, 255, 0])
for x in range(48):
    for y in range(36):
        pal.putpixel((x, y), x // 16)
pal.save("value_palette_trns.png", transparency=bytes([255, 0, 128]))

# 48 x 36 JPEG: a red left half and a blue right half.
bands("RGB", (48, 36), [(220, 30, 30), (30, 30, 220)]).save("value_photo.jpg", quality=95)

# 4 x 2 RGBA with a bKGD chunk of green: the right column and the lower
# left pixel transparent.
alpha = Image.new("RGBA", (4, 2), (200, 100, 50, 255))
alpha.putpixel((3, 0), (255, 255, 255, 0))
alpha.putpixel((3, 1), (255, 255, 255, 0))
alpha.putpixel((0, 1), (10, 20, 30, 0))
info = PngImagePlugin.PngInfo()
info.add(b"bKGD", struct.pack(">HHH", 0, 255, 0))
alpha.save("value_alpha_bkgd.png", pnginfo=info)

# 2 x 1 RGB, black then white: the resampling methods differ on it.
bands("RGB", (2, 1), [(0, 0, 0), (255, 255, 255)]).save("value_ramp.png")

# An 8 x 8 RGB picture whose third IDAT data byte is changed after the
# CRC was computed: the chunks before the image data are intact.
bands("RGB", (8, 8), [(10, 200, 30), (90, 60, 250)]).save("value_damaged_idat.png")
data = bytearray(open("value_damaged_idat.png", "rb").read())
at = data.index(b"IDAT") + 4
data[at + 2] ^= 0x55
open("value_damaged_idat.png", "wb").write(bytes(data))
