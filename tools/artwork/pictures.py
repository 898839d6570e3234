"""The single pictures: the bottom strip, the help overlay, the help button's two faces, the teeth,
the two emblems that peek out below the small knobs, and the three captions."""

import math

import cairo
import numpy as np

from common import (ALARM_RED, CAPTION_YELLOW, SANS, SANS_NARROW, circle, context, fill_evenodd, grey,
                    new_surface, polar, polygon, ring, rounded_rect, set_font, surface_grey, surface_rgba)
from panel import AETHER_CENTRE, ASPECT_CENTRE, CAGE_CENTRE, FOCUS_CENTRE, TOOTH_CENTRE

# Bottom strip: 620 x 95 greyscale --------------------------------------------------------------------

STRIP_WIDTH, STRIP_HEIGHT = 620, 95
LETTERING_TOP, LETTERING_BOTTOM = 44, 78      # rows the lettering keeps to


def fit_text_to_rows(cr, text, top, bottom):
    """Sets the font size so the text's ink spans rows top..bottom; returns the baseline."""
    size = 10.0
    for _ in range(40):
        cr.set_font_size(size)
        ext = cr.text_extents(text)
        size *= (bottom - top) / ext.height
    cr.set_font_size(size)
    ext = cr.text_extents(text)
    return top - ext.y_bearing


def maker_mark(cr, cx, cy, r):
    """Quellwright's mark: a hexagon nut, pointed at top and bottom, with a Q punched through it."""
    hexagon = [polar(cx, cy, r, 60 * k) for k in range(6)]
    inner = [polar(cx, cy, r - 3.4, 60 * k) for k in range(6)]
    grey(cr, 1.0)
    polygon(cr, hexagon)
    polygon(cr, inner[::-1])
    cr.fill()
    grey(cr, 1.0)
    ring(cr, cx, cy, r * 0.30, r * 0.55)
    fill_evenodd(cr)
    polygon(cr, [polar(cx, cy, r * 0.22, 135 - 12), polar(cx, cy, r * 0.86, 135 - 7),
                 polar(cx, cy, r * 0.86, 135 + 7), polar(cx, cy, r * 0.22, 135 + 12)])
    cr.fill()


def boring_area():
    s = new_surface(STRIP_WIDTH, STRIP_HEIGHT)
    cr = context(s)
    grey(cr, 0.0)
    cr.paint()
    # Title, cut through by two dark scan lines.
    set_font(cr, SANS, 40, bold=True)
    title = "Sorrowmill"
    baseline = fit_text_to_rows(cr, title, LETTERING_TOP + 0.6, LETTERING_BOTTOM + 0.4)
    ext = cr.text_extents(title)
    x = 14 - ext.x_bearing
    grey(cr, 1.0)
    cr.move_to(x, baseline)
    cr.show_text(title)
    grey(cr, 0.0)
    for y in (57.0, 67.0):
        cr.rectangle(0, y, 14 + ext.width + 2, 1.3)
    cr.fill()
    # Maker's mark and name at the right.
    mark_r = (LETTERING_BOTTOM - LETTERING_TOP) / 2 - 0.4
    mark_cx = STRIP_WIDTH - 14 - mark_r * 0.87
    maker_mark(cr, mark_cx, (LETTERING_TOP + LETTERING_BOTTOM + 1) / 2, mark_r)
    set_font(cr, SANS_NARROW, 20, bold=True)
    name = "QUELLWRIGHT"
    name_base = fit_text_to_rows(cr, name, 57.0, 71.0)
    # Spread the letters a little, like a stamped plate.
    spacing = 2.2
    total = sum(cr.text_extents(ch).x_advance for ch in name) + spacing * (len(name) - 1)
    x = mark_cx - mark_r - 10 - total
    grey(cr, 1.0)
    for ch in name:
        cr.move_to(x, name_base)
        cr.show_text(ch)
        x += cr.text_extents(ch).x_advance + spacing
    grey(cr, 0.55)
    cr.rectangle(mark_cx - mark_r - 10 - total, 50.0, total, 1.2)
    cr.rectangle(mark_cx - mark_r - 10 - total, 76.0, total, 1.2)
    cr.fill()
    pixels = surface_grey(s)
    # Nothing outside the lettering rows: the version line below needs plain black.
    pixels[:LETTERING_TOP] = 0
    pixels[LETTERING_BOTTOM + 1:] = 0
    return pixels


# Help overlay: 620 x 356 RGBA ----------------------------------------------------------------------

OVERLAY_ALPHA = 217

# Clear discs over the knobs: (centre, radius of the clear disc).
OVERLAY_DISCS = [
    (TOOTH_CENTRE, 84.0),
    (CAGE_CENTRE, 41.5),
    (AETHER_CENTRE, 41.5),
    (FOCUS_CENTRE, 34.0),
    (ASPECT_CENTRE, 34.0),
]
RIM_WIDTH = 1.5

# Labels: (text, size, x, baseline, alignment), each right above the box where the editor writes
# that knob's value; the small ones end short of their discs.
OVERLAY_LABELS = [
    ("Cage", 14, 102.0, 195.0, "right"),
    ("Aether", 14, 519.0, 195.0, "left"),
    ("Tooth", 14, 309.0, 197.0, "centre"),
    ("Ae. Focus", 11, 530.0, 41.5, "right"),
    ("Ae. Aspect", 11, 530.0, 114.5, "right"),
]


def help_overlay():
    s = new_surface(620, 356)
    cr = context(s)
    cr.set_source_rgba(0, 0, 0, OVERLAY_ALPHA / 255)
    cr.paint()
    # Clear the discs (and the rims' rings), then draw the rims.
    cr.set_operator(cairo.OPERATOR_CLEAR)
    for (cx, cy), r in OVERLAY_DISCS:
        circle(cr, cx, cy, r + RIM_WIDTH)
        cr.fill()
    cr.set_operator(cairo.OPERATOR_OVER)
    for (cx, cy), r in OVERLAY_DISCS:
        cr.set_source_rgba(1, 1, 1, 1)
        ring(cr, cx, cy, r, r + RIM_WIDTH)
        fill_evenodd(cr)
    cr.set_source_rgb(*ALARM_RED)
    for text, size, x, baseline, align in OVERLAY_LABELS:
        set_font(cr, SANS, size, bold=True)
        ext = cr.text_extents(text)
        if align == "right":
            left = x - ext.x_advance
        elif align == "centre":
            left = x - ext.x_advance / 2
        else:
            left = x
        cr.move_to(left, baseline)
        cr.show_text(text)
    pixels = surface_rgba(s)
    # Inside the discs nothing at all: fully transparent, whatever antialiasing left there.
    yy, xx = np.mgrid[0:356, 0:620]
    for (cx, cy), r in OVERLAY_DISCS:
        inside = (xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2 <= (r - 0.5) ** 2
        pixels[inside] = 0
    return pixels


# Help button: 28 x 28 RGBA ----------------------------------------------------------------------------

def eye(cr, cx, cy, width, height, iris, colour, ground):
    """An almond eye outline with an iris and a pupil."""
    cr.set_source_rgb(*colour)
    cr.move_to(cx - width / 2, cy)
    cr.curve_to(cx - width / 4, cy - height, cx + width / 4, cy - height, cx + width / 2, cy)
    cr.curve_to(cx + width / 4, cy + height, cx - width / 4, cy + height, cx - width / 2, cy)
    cr.close_path()
    cr.fill()
    cr.set_source_rgb(*ground)
    cr.move_to(cx - width / 2 + 2.6, cy)
    cr.curve_to(cx - width / 4 + 1, cy - height + 2.2, cx + width / 4 - 1, cy - height + 2.2, cx + width / 2 - 2.6, cy)
    cr.curve_to(cx + width / 4 - 1, cy + height - 2.2, cx - width / 4 + 1, cy + height - 2.2, cx - width / 2 + 2.6, cy)
    cr.close_path()
    cr.fill()
    cr.set_source_rgb(*colour)
    circle(cr, cx, cy, iris)
    cr.fill()
    cr.set_source_rgb(*ground)
    circle(cr, cx, cy, iris * 0.42)
    cr.fill()


def help_button(on):
    s = new_surface(28, 28)
    cr = context(s)
    ground = (1.0, 1.0, 1.0) if on else (0.0, 0.0, 0.0)
    ink = ALARM_RED if on else (1.0, 1.0, 1.0)
    rounded_rect(cr, 0.5, 0.5, 27, 27, 6)
    cr.set_source_rgb(*ground)
    cr.fill_preserve()
    cr.set_source_rgb(*((0.55, 0.55, 0.55) if not on else (1.0, 1.0, 1.0)))
    cr.set_line_width(1.0)
    cr.stroke()
    eye(cr, 14, 14, 22, 11.5, 4.2, ink, ground)
    # Lashes.
    cr.set_source_rgb(*ink)
    cr.set_line_width(1.4)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for dx, top in ((-5.5, 6.2), (0.0, 4.6), (5.5, 6.2)):
        cr.move_to(14 + dx * 0.8, 14 - 6.2)
        cr.line_to(14 + dx, top - 1.2)
    cr.stroke()
    return surface_rgba(s)


# Teeth: 46 x 21 RGBA --------------------------------------------------------------------------------

def teef():
    s = new_surface(46, 21)
    cr = context(s)

    def tooth(x, w, root_y, tip_y, lean):
        pts = [(x, root_y), (x + w, root_y), (x + w - 1.1 + lean, tip_y - (0.8 if tip_y > root_y else -0.8)),
               (x + w / 2 + lean, tip_y), (x + 1.1 + lean, tip_y - (0.8 if tip_y > root_y else -0.8))]
        return pts

    upper = [(1.5, 6.0, 9.4, 0.3), (7.6, 6.0, 10.6, 0.2), (13.7, 6.2, 9.2, 0.0), (20.0, 6.0, 11.4, 0.0),
             (26.1, 6.0, 9.0, -0.1), (32.2, 6.2, 10.8, -0.2), (38.5, 6.0, 9.6, -0.3)]
    lower = [(3.5, 6.2, 12.0, 0.2), (9.8, 6.4, 11.0, 0.1), (16.3, 6.4, 11.8, 0.0), (22.8, 6.4, 10.8, 0.0),
             (29.3, 6.4, 11.6, -0.1), (35.8, 6.4, 12.2, -0.2)]
    shapes = [tooth(x, w, 1.0, tip, lean) for x, w, tip, lean in upper]
    shapes += [tooth(x, w, 20.0, tip, lean) for x, w, tip, lean in lower]
    # A dark outline first, so the teeth read on white as on black.
    for pts in shapes:
        polygon(cr, pts)
        cr.set_source_rgba(0, 0, 0, 1)
        cr.set_line_width(1.6)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        cr.stroke()
    for pts in shapes:
        polygon(cr, pts)
        shade = cairo.LinearGradient(0, pts[0][1], 0, pts[3][1])
        shade.add_color_stop_rgb(0.0, 0.70, 0.70, 0.70)
        shade.add_color_stop_rgb(0.45, 1.0, 1.0, 1.0)
        shade.add_color_stop_rgb(1.0, 1.0, 1.0, 1.0)
        cr.set_source(shade)
        cr.fill()
    return surface_rgba(s)


# Emblems behind the small knobs: 81 x 68 RGBA ---------------------------------------------------------

EMBLEM_W, EMBLEM_H = 81, 68


def emblem_disc(cr, cx, cy, r):
    cr.set_source_rgb(1, 1, 1)
    circle(cr, cx, cy, r)
    cr.fill()
    cr.set_source_rgb(0, 0, 0)
    circle(cr, cx, cy, r - 2.4)
    cr.fill()


def cage_emblem():
    """A barred window: white bars behind the knob, showing below it."""
    s = new_surface(EMBLEM_W, EMBLEM_H)
    cr = context(s)
    cx, cy, r = EMBLEM_W / 2, EMBLEM_H / 2, 33.6
    emblem_disc(cr, cx, cy, r)
    cr.save()
    circle(cr, cx, cy, r - 2.4)
    cr.clip()
    cr.set_source_rgb(1, 1, 1)
    for k in range(-3, 4):
        cr.rectangle(cx + k * 8.4 - 1.5, cy - r, 3.0, 2 * r)
    cr.fill()
    # Cross band low down, where it shows below the knob.
    cr.rectangle(cx - r, cy + 19.0, 2 * r, 3.0)
    cr.fill()
    cr.restore()
    return surface_rgba(s)


def aether_emblem():
    """A dark mouth with two long white fangs hanging into the part that shows below the knob."""
    s = new_surface(EMBLEM_W, EMBLEM_H)
    cr = context(s)
    cx, cy, r = EMBLEM_W / 2, EMBLEM_H / 2, 33.6
    emblem_disc(cr, cx, cy, r)
    cr.save()
    circle(cr, cx, cy, r - 2.4)
    cr.clip()
    # Upper lip, an arc of white across the disc.
    cr.set_source_rgb(1, 1, 1)
    cr.arc(cx, cy - 34, 52, math.radians(60), math.radians(120))
    cr.arc_negative(cx, cy - 34, 48.5, math.radians(120), math.radians(60))
    cr.close_path()
    cr.fill()
    for side in (-1, 1):
        fx = cx + side * 10.5
        cr.move_to(fx - 5.0, cy + 10.5)
        cr.curve_to(fx - 4.2, cy + 19, fx - 1.5, cy + 24, fx + side * 1.8, cy + 29.5)
        cr.curve_to(fx + 2.6, cy + 22, fx + 4.8, cy + 17, fx + 5.0, cy + 10.5)
        cr.close_path()
        cr.fill()
    cr.restore()
    return surface_rgba(s)


# Captions: RGBA, yellow italic letters with a dark outline --------------------------------------------

CAPTIONS = {
    "subtitle_cage.png": ("[Phantom sounds continue]", 402),
    "subtitle_focus.png": ("[Futility intensifies]", 294),
    "subtitle_aspect.png": ("[Inaudible pointlessness]", 374),
}
CAPTION_HEIGHT = 28
CAPTION_OUTLINE = 3.0


def caption(text, width):
    """The text as large as it fits the picture, centred, outlined in near-black."""
    s = new_surface(width, CAPTION_HEIGHT)
    cr = context(s)
    set_font(cr, SANS, 20, bold=True, italic=True)
    margin = CAPTION_OUTLINE / 2 + 1.0
    size = 20.0
    for _ in range(40):
        cr.set_font_size(size)
        ext = cr.text_extents(text)
        fit = min((width - 2 * margin) / ext.width, (CAPTION_HEIGHT - 2 * margin) / ext.height)
        size *= fit
    size = math.floor(size * 4) / 4
    cr.set_font_size(size)
    ext = cr.text_extents(text)
    x = (width - ext.width) / 2 - ext.x_bearing
    y = (CAPTION_HEIGHT - ext.height) / 2 - ext.y_bearing
    cr.move_to(x, y)
    cr.text_path(text)
    cr.set_source_rgba(0.05, 0.04, 0.0, 1.0)
    cr.set_line_width(CAPTION_OUTLINE)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.stroke_preserve()
    cr.set_source_rgb(*CAPTION_YELLOW)
    cr.fill()
    return surface_rgba(s)
