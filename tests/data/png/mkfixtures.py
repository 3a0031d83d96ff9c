# Writes the PNG fixtures of the PNG decoder's tests with Pillow, one small
# picture of 7 x 5 pixels (an odd width, so that packed rows of 1, 2 and 4
# bits end inside a byte) for each colour type, and beside each NAME.png
# its pixels as Pillow decodes them: NAME.rgb (3 bytes a pixel) and
# NAME.rgba (4 bytes a pixel), top row first. Run from anywhere:
#   /usr/bin/python3 tests/data/png/mkfixtures.py
import os
from PIL import Image

W, H = 7, 5
here = os.path.dirname(os.path.abspath(__file__))


def value(x, y, k):
    return (37 * x + 61 * y + 101 * k) % 256


def save(name, im, expected_rgb=None, expected_rgba=None, **options):
    im.save(os.path.join(here, name + '.png'), **options)
    back = Image.open(os.path.join(here, name + '.png'))
    back.load()
    rgb = expected_rgb if expected_rgb is not None else back.convert('RGB').tobytes()
    rgba = expected_rgba if expected_rgba is not None else back.convert('RGBA').tobytes()
    with open(os.path.join(here, name + '.rgb'), 'wb') as f:
        f.write(rgb)
    with open(os.path.join(here, name + '.rgba'), 'wb') as f:
        f.write(rgba)


def pixels(mode, f):
    im = Image.new(mode, (W, H))
    im.putdata([f(x, y) for y in range(H) for x in range(W)])
    return im


save('grey8', pixels('L', lambda x, y: value(x, y, 0)))
save('grey1', pixels('1', lambda x, y: 255 * ((x + y) % 2)))
save('greyalpha', pixels('LA', lambda x, y: (value(x, y, 0), value(x, y, 1))))
save('greytrns', pixels('L', lambda x, y: 40 * ((x + 2 * y) % 4)), transparency=80)
save('rgb', pixels('RGB', lambda x, y: (value(x, y, 0), value(x, y, 1), value(x, y, 2))))
save('rgbtrns', pixels('RGB', lambda x, y: (200, 10, 10) if (x + y) % 3 == 0 else (x, y, 30)),
     transparency=(200, 10, 10))
save('rgba', pixels('RGBA', lambda x, y: (value(x, y, 0), value(x, y, 1), value(x, y, 2), value(x, y, 3))))

# 16-bit grey: Pillow widens it to 32-bit integers and clips when it
# converts, so the expected bytes are the high byte of each sample.
wide = [(x * 9000 + y * 4000 + 37) % 65536 for y in range(H) for x in range(W)]
im = Image.new('I;16', (W, H))
im.putdata(wide)
save('grey16', im, bytes(v >> 8 for v in wide for _ in range(3)),
     bytes(c for v in wide for c in (v >> 8, v >> 8, v >> 8, 255)))

# Palettes of 8, 4, 2 and 1 bits, and one with transparent entries (tRNS).
for bits in (8, 4, 2, 1):
    n = 1 << bits
    im = pixels('P', lambda x, y: (3 * x + 5 * y) % n)
    im.putpalette([value(i, 0, k) for i in range(n) for k in range(3)])
    save('palette%d' % bits, im, bits=bits)
im = pixels('P', lambda x, y: (x + y) % 4)
im.putpalette([10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120])
save('palettetrns', im, transparency=bytes([0, 128, 255, 255]))
