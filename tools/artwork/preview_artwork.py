#!/usr/bin/python3
"""Review sheets for the artwork in a directory (normally resources/):

    /usr/bin/python3 tools/artwork/preview_artwork.py resources --sheet /tmp/sheet.png --mockup /tmp/window.png

The contact sheet shows frames 0, 45 and 90 of each filmstrip and every other picture, the vector
drawings read back from their SVG files. The mock-up puts the window together the way the editor
does (background frame with the Tooth knob composited from knob row 47 at x = 166, textures turned
and scaled by the knobs' functions, emblems, small knob frames, bottom strip, version line, help
button) in four states, one of them with the help overlay and its texts.
"""

import argparse
import math
import os
import sys

import cairo
import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from common import SANS, context, grey, set_font  # noqa: E402
from textures import ParsedSvg  # noqa: E402

FRAME_H = {"back_filmstrip91frms620x356each.png": 356, "bigknob_filmstrip91frms287x287each.png": 287,
           "smallknob_filmstrip91frms81x81each.png": 81}


def to_surface(image):
    """A PIL image as a cairo surface (premultiplied BGRA)."""
    rgba = np.asarray(image.convert("RGBA")).astype(np.uint32)
    a = rgba[:, :, 3]
    bgra = np.empty_like(rgba)
    for dst, src in ((0, 2), (1, 1), (2, 0)):
        bgra[:, :, dst] = (rgba[:, :, src] * a + 127) // 255
    bgra[:, :, 3] = a
    h, w = a.shape
    data = np.ascontiguousarray(bgra.astype(np.uint8))
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    stride = surface.get_stride()
    buf = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)
    buf[:, :w * 4] = data.reshape(h, w * 4)
    surface.mark_dirty()
    return surface


class Art:
    def __init__(self, directory):
        self.directory = directory
        self.images = {}

    def image(self, name, frame=None):
        if name not in self.images:
            self.images[name] = Image.open(os.path.join(self.directory, name))
            self.images[name].load()
        img = self.images[name]
        if frame is not None:
            h = FRAME_H[name]
            img = img.crop((0, frame * h, img.width, frame * h + h))
        return to_surface(img)

    def svg(self, name):
        return ParsedSvg(os.path.join(self.directory, name))


def checker(cr, x, y, w, h, cell=8):
    cr.save()
    cr.rectangle(x, y, w, h)
    cr.clip()
    for j in range(int(h // cell) + 1):
        for i in range(int(w // cell) + 1):
            grey(cr, 0.42 if (i + j) % 2 else 0.56)
            cr.rectangle(x + i * cell, y + j * cell, cell, cell)
            cr.fill()
    cr.restore()


def tile(cr, surface, x, y, scale=1.0, label=None, backdrop=True):
    w, h = surface.get_width() * scale, surface.get_height() * scale
    if backdrop:
        checker(cr, x, y, w, h)
    cr.save()
    cr.translate(x, y)
    cr.scale(scale, scale)
    cr.set_source_surface(surface, 0, 0)
    cr.get_source().set_filter(cairo.FILTER_NEAREST)
    cr.paint()
    cr.restore()
    if label:
        set_font(cr, SANS, 12)
        grey(cr, 0.9)
        cr.move_to(x, y + h + 14)
        cr.show_text(label)
    return w, h


def svg_surface(parsed, scale):
    size = math.ceil(parsed.size)
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(size * scale), int(size * scale))
    cr = cairo.Context(s)
    cr.scale(scale, scale)
    parsed.draw(cr)
    return s


def contact_sheet(art, path):
    sheet = cairo.ImageSurface(cairo.FORMAT_ARGB32, 1920, 1500)
    cr = context(sheet)
    grey(cr, 0.16)
    cr.paint()
    y = 10
    for k, frame in enumerate((0, 45, 90)):
        tile(cr, art.image("back_filmstrip91frms620x356each.png", frame), 10 + k * 636, y, 1.0,
             f"background frame {frame}")
    y += 356 + 30
    x = 10
    for frame in (0, 45, 90):
        w, _ = tile(cr, art.image("bigknob_filmstrip91frms287x287each.png", frame), x, y, 1.0, f"big knob {frame}")
        x += w + 14
    for frame in (0, 45, 90):
        w, _ = tile(cr, art.image("smallknob_filmstrip91frms81x81each.png", frame), x, y, 2.0, f"small knob {frame}")
        x += w + 14
    w, _ = tile(cr, art.image("teef.png"), x, y, 4.0, "teef")
    tile(cr, art.image("help_btn_off.png"), x + w + 14, y, 4.0, "help off")
    tile(cr, art.image("help_btn_on.png"), x + w + 140, y, 4.0, "help on")
    tile(cr, art.image("behindknobcage.png"), x, y + 124, 2.0, "behindknobcage")
    tile(cr, art.image("behindknobaether.png"), x + 176, y + 124, 2.0, "behindknobaether")
    y += 287 + 30
    x = 10
    for name in ("cage_back.svg", "aether_back.svg", "offset_focus_knob.svg", "offset_aspect_knob.svg"):
        parsed = art.svg(name)
        scale = 2.0 if parsed.size > 100 else 3.0
        w, _ = tile(cr, svg_surface(parsed, scale), x, y, 1.0, name)
        x += w + 14
    y += 364 + 30
    tile(cr, art.image("boring_area.png"), 10, y, 1.0, "boring_area")
    back = art.image("back_filmstrip91frms620x356each.png", 45)
    cr.set_source_surface(back, 646, y)
    cr.paint()
    tile(cr, art.image("help_overlay.png"), 646, y, 1.0, "help_overlay over frame 45", backdrop=False)
    cy = y + 130
    for name in ("subtitle_cage.png", "subtitle_focus.png", "subtitle_aspect.png"):
        tile(cr, art.image(name), 10, cy, 1.0, name)
        cy += 28 + 24
    sheet.write_to_png(path)


# Window mock-up -----------------------------------------------------------------------------------

RANGES = {"tooth": (-135.0, 135.0), "cage": (1.0, 64.0), "aether": (455.0, 8008.0), "focus": (0.0, 2.0),
          "aspect": (0.0, 2.0)}


def position(name, value):
    lo, hi = RANGES[name]
    return (value - lo) / (hi - lo)


def texture_at(cr, parsed, bounds_centre, angle, scale):
    """As the knob draws its texture: turned about the drawable's centre, scaled, centred."""
    pixels = math.ceil(parsed.size)
    cr.save()
    cr.translate(*bounds_centre)
    cr.scale(scale, scale)
    cr.rotate(angle)
    cr.translate(-pixels / 2, -pixels / 2)
    parsed.draw(cr)
    cr.restore()


def window(art, state, help_on=False, caption=None):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, 620, 451)
    cr = context(s)
    frame = int(90 * position("tooth", state["tooth"]))
    cr.set_source_surface(art.image("back_filmstrip91frms620x356each.png", frame), 0, 0)
    cr.paint()
    cr.save()
    cr.rectangle(166, 0, 287, 240)
    cr.clip()
    cr.set_source_surface(art.image("bigknob_filmstrip91frms287x287each.png", frame), 166, -47)
    cr.paint()
    cr.restore()

    small = {}
    for name, svg_name, x, emblem, offset, turn, base_scale, span in (
            ("cage", "cage_back.svg", 114, "behindknobcage.png", (7, 32), -1.8607390870624998, 0.4000000059604645, 0.6),
            ("aether", "aether_back.svg", 425, "behindknobaether.png", (-6, 32), -1.61803398875, 0.5199999809265137, 0.48)):
        p = position(name, state[name])
        parsed = art.svg(svg_name)
        w = math.ceil(parsed.size)
        bx, by = x - int((w - 81) / 2), 136 - int((w - 81) / 2)
        texture_at(cr, parsed, (bx + w / 2, by + w / 2), p * turn, p * span + base_scale)
        cr.set_source_surface(art.image(emblem), x + offset[0], 136 + offset[1])
        cr.paint()
        small[name] = (x, int(90 * p))
    cr.set_source_surface(art.image("teef.png"), 287, 130)
    cr.paint()
    for name, (x, f) in small.items():
        cr.set_source_surface(art.image("smallknob_filmstrip91frms81x81each.png", f), x, 136)
        cr.paint()
    for name, svg_name, y in (("focus", "offset_focus_knob.svg", 20), ("aspect", "offset_aspect_knob.svg", 94)):
        p = position(name, state[name])
        texture_at(cr, art.svg(svg_name), (536 + 32, y + 32), p * 4.71238898038469 - 2.356194490192345, 1.0)
    cr.set_source_surface(art.image("boring_area.png"), 0, 356)
    cr.paint()
    set_font(cr, SANS, 11)
    cr.set_source_rgb(128 / 255, 128 / 255, 128 / 255)
    cr.move_to(9, 437 + 6 + 4)
    cr.show_text("Sorrowmill VST3 v1.01.169")
    cr.set_source_surface(art.image("help_btn_on.png" if help_on else "help_btn_off.png"), 584, 364)
    cr.paint()
    if caption:
        img = art.image(caption)
        cr.set_source_surface(img, 310 - img.get_width() // 2, 341 - img.get_height())
        cr.paint()
    if help_on:
        cr.set_source_surface(art.image("help_overlay.png"), 0, 0)
        cr.paint()
        readouts(cr, state)
    return s


def text_in_box(cr, text, box, align):
    x, y, w, h = box
    ext = cr.text_extents(text)
    ascent = cr.font_extents()[0] - cr.font_extents()[1]
    if align == "right":
        tx = x + w - ext.x_advance
    elif align == "centre":
        tx = x + (w - ext.x_advance) / 2
    else:
        tx = x
    cr.move_to(tx, y + (h + ascent) / 2)
    cr.show_text(text)


def readouts(cr, state):
    set_font(cr, SANS, 20 * 0.86, bold=True)
    cr.set_source_rgb(1, 1, 1)
    text_in_box(cr, f"{state['cage']:.1f}", (42, 200, 60, 20), "right")
    tooth = state["tooth"]
    text_in_box(cr, ("+" if tooth > 0 else "") + f"{tooth:.0f}\u00b0", (279, 200, 60, 20), "centre")
    text_in_box(cr, f"{state['aether']:.0f}", (519, 200, 80, 20), "left")
    set_font(cr, SANS, 12 * 0.86, bold=True)
    cr.set_source_rgb(254 / 255, 95 / 255, 85 / 255)
    text_in_box(cr, f"{state['focus']:.2f}x", (485, 45, 60, 20), "centre")
    text_in_box(cr, f"{state['aspect']:.2f}x", (485, 118, 60, 20), "centre")
    set_font(cr, SANS, 14 * 0.86, bold=True)
    cr.set_source_rgb(1, 1, 1)
    text_in_box(cr, "\"LEARNING IS FUN?\" by Quellwright", (20, 265, 350, 20), "left")
    set_font(cr, SANS, 15 * 0.86)
    for k, line in enumerate(("The sad children of the cyber-factory all work for the bad factory man.",
                              "Do you want to know all about what they do?", "")):
        cr.move_to(20, 300 + 15 * k)
        cr.show_text(line)
    cr.set_source_rgb(1, 82 / 255, 82 / 255)
    cr.move_to(20, 330)
    cr.show_text("Hover over a control to learn more" + " " * 2 + "about their special jobs!")


def mockup(art, path):
    states = [
        ({"tooth": 0.0, "cage": 16.0, "aether": 455.0, "focus": 1.0, "aspect": 1.0}, False, "subtitle_cage.png"),
        ({"tooth": 90.0, "cage": 48.0, "aether": 6000.0, "focus": 1.6, "aspect": 0.3}, False, None),
        ({"tooth": 0.0, "cage": 16.0, "aether": 455.0, "focus": 1.0, "aspect": 1.0}, True, None),
        ({"tooth": -135.0, "cage": 64.0, "aether": 8008.0, "focus": 0.0, "aspect": 2.0}, True, None),
    ]
    sheet = cairo.ImageSurface(cairo.FORMAT_ARGB32, 1250, 912)
    cr = cairo.Context(sheet)
    cr.set_source_rgb(0.3, 0.3, 0.3)
    cr.paint()
    for k, (state, help_on, caption) in enumerate(states):
        cr.set_source_surface(window(art, state, help_on, caption), 5 + (k % 2) * 625, 5 + (k // 2) * 456)
        cr.paint()
    sheet.write_to_png(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("directory", help="directory holding the pictures (normally resources/)")
    parser.add_argument("--sheet", help="where to write the contact sheet PNG")
    parser.add_argument("--mockup", help="where to write the window mock-ups PNG")
    args = parser.parse_args()
    art = Art(args.directory)
    if args.sheet:
        contact_sheet(art, args.sheet)
    if args.mockup:
        mockup(art, args.mockup)
    return 0


if __name__ == "__main__":
    sys.exit(main())
