#!/usr/bin/env python3
"""Draws the program's shared interface pictures into this folder (run once by hand after a
change; the PNG files are kept in the tree and packed by manifest.txt). Needs python3-pil and
the Noto CJK font of fonts-noto-cjk."""
from PIL import Image, ImageDraw, ImageFont

KEY = (192, 192, 192)        # the transparent colour of button pictures
BLUE = (0, 0, 139)            # the scale bar's shapes
FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"


def save(img, name):
    img.save(name, optimize=True)


def button(name, draw_fn):
    img = Image.new("RGB", (16, 16), KEY)
    draw_fn(ImageDraw.Draw(img))
    save(img, name)


def check(d):
    d.line([(2, 8), (6, 12), (13, 3)], fill=(0, 128, 0), width=3)


def cross(d):
    d.line([(3, 3), (12, 12)], fill=(200, 0, 0), width=3)
    d.line([(12, 3), (3, 12)], fill=(200, 0, 0), width=3)


def question(d):
    d.ellipse([1, 1, 14, 14], fill=(30, 90, 200))
    d.text((5, -1), "?", fill=(255, 255, 255), font=ImageFont.truetype(FONT, 12))


def arrow(corner_bottom):
    def draw(d):
        if corner_bottom:   # towards the lower left
            d.line([(12, 3), (4, 11)], fill=(0, 0, 0), width=2)
            d.polygon([(3, 12), (3, 6), (9, 12)], fill=(0, 0, 0))
        else:               # towards the upper left
            d.line([(12, 12), (4, 4)], fill=(0, 0, 0), width=2)
            d.polygon([(3, 3), (9, 3), (3, 9)], fill=(0, 0, 0))
    return draw


def icon(name, crossed):
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, 30, 30], radius=6, fill=(40, 110, 70), outline=(20, 60, 40))
    d.polygon([(4, 24), (12, 10), (18, 18), (22, 13), (28, 24)], fill=(230, 220, 170))
    d.ellipse([18, 4, 26, 12], fill=(210, 40, 40))
    d.polygon([(19, 10), (25, 10), (22, 16)], fill=(210, 40, 40))
    if crossed:
        d.line([(6, 6), (26, 26)], fill=(255, 255, 255), width=4)
        d.line([(26, 6), (6, 26)], fill=(255, 255, 255), width=4)
    save(img, name)


def cursor(name, draw_fn):
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(img))
    save(img, name)


def magnifier(sign):
    def draw(d):
        d.ellipse([1, 1, 17, 17], fill=(255, 255, 255, 255), outline=(0, 0, 0, 255), width=2)
        d.line([(15, 15), (26, 26)], fill=(0, 0, 0, 255), width=4)
        d.line([(5, 9), (13, 9)], fill=(0, 0, 0, 255), width=2)
        if sign == "+":
            d.line([(9, 5), (9, 13)], fill=(0, 0, 0, 255), width=2)
    return draw


def hand(d):
    # An open hand, the finger tips at the top; hot spot (6, 4) in the manifest.
    black, white = (0, 0, 0, 255), (255, 255, 255, 255)
    for x in (4, 8, 12, 16):
        d.rounded_rectangle([x, 2 if x in (8, 12) else 4, x + 3, 14], radius=1, fill=white, outline=black)
    d.rounded_rectangle([3, 11, 19, 22], radius=3, fill=white, outline=black)
    d.polygon([(0, 11), (3, 11), (5, 17), (3, 17)], fill=white, outline=black)


def move(d):
    black = (0, 0, 0, 255)
    d.line([(16, 2), (16, 30)], fill=black, width=2)
    d.line([(2, 16), (30, 16)], fill=black, width=2)
    for tip in ([(16, 0), (12, 5), (20, 5)], [(16, 31), (12, 26), (20, 26)],
                [(0, 16), (5, 12), (5, 20)], [(31, 16), (26, 12), (26, 20)]):
        d.polygon(tip, fill=black)


def crosshair(d):
    black, white = (0, 0, 0, 255), (255, 255, 255, 255)
    d.line([(15, 0), (15, 31)], fill=white, width=3)
    d.line([(0, 15), (31, 15)], fill=white, width=3)
    d.line([(15, 0), (15, 31)], fill=black, width=1)
    d.line([(0, 15), (31, 15)], fill=black, width=1)
    d.ellipse([10, 10, 20, 20], outline=black)


def tr_scale():
    img = Image.new("RGB", (36, 294), (255, 255, 255))
    d = ImageDraw.Draw(img)
    # Pan pad, rows 0 to 53: the four arrows inside a ring.
    d.ellipse([1, 1, 34, 52], outline=BLUE, width=2)
    d.polygon([(17, 10), (10, 22), (24, 22)], fill=BLUE)        # up, in 7-27 x 9-25
    d.polygon([(17, 51), (10, 39), (24, 39)], fill=BLUE)        # down, in 7-27 x 36-52
    d.polygon([(2, 27), (14, 20), (14, 34)], fill=BLUE)         # left, in 1-17 x 18-35
    d.polygon([(33, 27), (21, 20), (21, 34)], fill=BLUE)        # right, in 19-34 x 18-35
    # Plus button, rows 59 to 77.
    d.rectangle([7, 59, 27, 77], outline=BLUE, width=2)
    d.rectangle([11, 67, 23, 69], fill=BLUE)
    d.rectangle([16, 62, 18, 74], fill=BLUE)
    # Slider track, rows 78 to 262, 17 steps of 11 rows (level L from row 276 - 11 L).
    d.rectangle([15, 78, 19, 262], fill=BLUE)
    for level in range(2, 19):
        top = 276 - 11 * level
        d.line([(10, top + 5), (24, top + 5)], fill=BLUE, width=1)
    # Minus button, rows 263 to 282.
    d.rectangle([7, 264, 27, 282], outline=BLUE, width=2)
    d.rectangle([11, 272, 23, 274], fill=BLUE)
    save(img, "TrScale.png")


def tr_scale_tick():
    img = Image.new("RGBA", (20, 9), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 19, 8], radius=3, fill=(60, 60, 200, 230), outline=(0, 0, 80, 255))
    save(img, "TrScaleTick.png")


def tr_scale_pop():
    img = Image.new("RGB", (87, 304), (255, 255, 255))
    d = ImageDraw.Draw(img)
    font = ImageFont.truetype(FONT, 11)
    # Each label beside the slider step of its level; picture row = window row + 12.
    for level, text in ((18, "2500"), (15, "2万5千"), (12, "20万"), (9, "100万"), (6, "500万"), (3, "地球地図")):
        row = 276 - 11 * level + 5 + 12
        d.line([(0, row), (8, row)], fill=BLUE, width=1)
        d.polygon([(0, row), (4, row - 3), (4, row + 3)], fill=BLUE)
        d.text((11, row - 8), text, fill=BLUE, font=font)
    save(img, "TrScalePop.png")


MAGENTA = (255, 0, 255)      # the transparent colour of bitmap strips


def layer_tree_strip(name):
    """The layer tree's 14 pictures of 16 x 16: check boxes (0 empty, 1 ticked, 2 grey), then
    point, line, polygon and image flags (7-10) and text (13); the rest stay empty."""
    img = Image.new("RGB", (16 * 14, 16), MAGENTA)
    d = ImageDraw.Draw(img)

    def box(i, fill, border):
        x = 16 * i
        d.rectangle([x + 2, 2, x + 13, 13], fill=fill, outline=border)

    box(0, (255, 255, 255), (64, 64, 64))
    box(1, (255, 255, 255), (64, 64, 64))
    d.line([(16 + 4, 8), (16 + 7, 11), (16 + 12, 4)], fill=(0, 0, 0), width=2)
    box(2, (200, 200, 200), (128, 128, 128))
    d.rectangle([32 + 5, 5, 32 + 10, 10], fill=(128, 128, 128))
    x = 16 * 7   # point
    d.ellipse([x + 4, 4, x + 11, 11], fill=(220, 40, 40), outline=(96, 0, 0))
    x = 16 * 8   # line
    d.line([(x + 2, 12), (x + 6, 5), (x + 10, 10), (x + 14, 3)], fill=(0, 90, 200), width=2)
    x = 16 * 9   # polygon
    d.polygon([(x + 2, 12), (x + 5, 3), (x + 13, 5), (x + 12, 13)], fill=(120, 200, 120), outline=(0, 100, 0))
    x = 16 * 10  # image
    d.rectangle([x + 1, 3, x + 14, 12], fill=(150, 200, 255), outline=(60, 60, 60))
    d.polygon([(x + 2, 11), (x + 6, 6), (x + 9, 9), (x + 11, 7), (x + 13, 11)], fill=(40, 140, 40))
    x = 16 * 13  # text
    d.text((x + 3, -1), "A", fill=(0, 0, 0), font=ImageFont.truetype(FONT, 12))
    save(img, name)


button("button3003.png", check)
button("button3004.png", cross)
button("button3005.png", question)
button("bitmap3011.png", arrow(True))
button("bitmap3017.png", arrow(False))
# The index map's collapse buttons point the other way: to the lower and upper right.
for name, source in (("bitmap3013.png", "bitmap3011.png"), ("bitmap3019.png", "bitmap3017.png")):
    save(Image.open(source).transpose(Image.FLIP_LEFT_RIGHT), name)
icon("icon128.png", False)
icon("icon130.png", True)
cursor("cursor9301.png", magnifier("+"))
cursor("cursor9302.png", magnifier("-"))
cursor("cursor9303.png", move)
cursor("cursor9304.png", crosshair)
cursor("cursor9305.png", hand)
tr_scale()
tr_scale_tick()
tr_scale_pop()
layer_tree_strip("bitmap9215.png")


def field_check(name):
    """The field list's check mark: green, two pixels thick, on white."""
    img = Image.new("RGB", (13, 13), (255, 255, 255))
    d = ImageDraw.Draw(img)
    d.line([(2, 6), (5, 9), (10, 3)], fill=(0, 128, 0), width=2)
    save(img, name)


field_check("bitmap9034.png")
