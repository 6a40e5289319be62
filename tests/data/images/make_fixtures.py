#!/usr/bin/python3
"""Writes the tiny image fixtures of the image codec tests and, beside each, the pixels
python3-pil decodes from it: "<file>.rgba" holds width and height (32-bit little-endian)
and then RGBA bytes, top row first. Run once from this folder; the outputs are committed."""
import random
import struct

import numpy as np
from PIL import Image

random.seed(7)
W, H = 7, 5


def noise(mode, channels, hi=255):
    data = bytes(random.randint(0, hi) for _ in range(W * H * channels))
    return Image.frombytes(mode, (W, H), data)


def expect(name, pixels=None):
    """Stores PIL's reading of `name` (or the given RGBA image)."""
    if pixels is None:
        im = Image.open(name)
        im.load()
        if im.mode in ("I;16", "I;16B", "I"):
            # 16-bit grey: the high byte of each sample (our conversion rule).
            a = np.array(im, dtype=np.uint32) >> 8
            im = Image.fromarray(a.astype(np.uint8), "L")
        pixels = im.convert("RGBA")
    with open(name + ".rgba", "wb") as f:
        f.write(struct.pack("<ii", *pixels.size))
        f.write(pixels.tobytes())


rgb, rgba, grey = noise("RGB", 3), noise("RGBA", 4), noise("L", 1)
pal = noise("RGB", 3).quantize(colors=13)
grey16 = Image.frombytes("I;16", (W, H), bytes(random.randint(0, 255) for _ in range(W * H * 2)))
bw = noise("L", 1).point(lambda v: 255 if v > 127 else 0).convert("1")

for name, im, kw in [
    ("rgb.png", rgb, {}), ("rgba.png", rgba, {}), ("grey.png", grey, {}), ("grey16.png", grey16, {}),
    ("pal.png", pal, {}), ("bw.png", bw, {}), ("interlaced.png", rgb, {"interlace": 1}),
    ("rgb.jpg", rgb, {"quality": 90}), ("grey.jpg", grey, {"quality": 90}),
    ("progressive.jpg", rgb, {"quality": 90, "progressive": True}),
    ("rgb.tif", rgb, {}), ("rgb_lzw.tif", rgb, {"compression": "tiff_lzw"}), ("rgba.tif", rgba, {}),
    ("grey16.tif", grey16, {}), ("pal.tif", pal, {}), ("bw.tif", bw, {}),
    ("rgb_deflate.tif", rgb, {"compression": "tiff_adobe_deflate"}),
    ("pal.gif", pal, {}), ("interlaced.gif", pal, {"interlace": True}),
    ("rgb.bmp", rgb, {}), ("pal.bmp", pal, {}), ("bw.bmp", bw, {}), ("grey.bmp", grey, {}),
    ("rgb.webp", rgb, {"lossless": True}), ("rgba.webp", rgba, {"lossless": True}),
    ("rgb.ico", rgb, {"sizes": [(W, H)]}),
]:
    im.save(name, **kw)
    expect(name)

# A CMYK JPEG (Adobe, inverted inks): PIL's reading is kept for a tolerance check.
noise("CMYK", 4).save("cmyk.jpg", quality=95)
expect("cmyk.jpg")

# A JPEG 2000 file for the decoder bridge.
rgb.save("rgb.jp2", irreversible=False)
expect("rgb.jp2")
grey.save("grey.jp2", irreversible=False)
expect("grey.jp2")
