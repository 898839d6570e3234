"""The two knob filmstrips: the small Cage/Aether knob and the big Tooth knob.

Frame i of 91 shows the knob at the clock angle -135 + 3i degrees: frame 0 points to the lower
left, frame 45 straight up, frame 90 to the lower right, turning clockwise as the value rises.
"""

import cairo
import numpy as np

from common import (circle, context, fill_evenodd, gear_outline, grey, new_surface, polar, polygon,
                    ring, surface_grey_alpha, surface_rgba)

FRAMES = 91


def frame_angle(index):
    return -135.0 + 270.0 * index / (FRAMES - 1)


# Small knob: 81 x 81, greyscale with alpha --------------------------------------------------------

SMALL = 81
SMALL_RIM = 39.6


def small_knob_frame(index):
    s = new_surface(SMALL, SMALL)
    cr = context(s)
    c = SMALL / 2
    angle = frame_angle(index)
    # White rim, then the black body with a faint sheen from the upper left that does not turn.
    grey(cr, 1.0)
    circle(cr, c, c, SMALL_RIM)
    cr.fill()
    body = cairo.RadialGradient(c - 9, c - 12, 2, c, c, SMALL_RIM - 3)
    body.add_color_stop_rgb(0.0, 0.16, 0.16, 0.16)
    body.add_color_stop_rgb(0.55, 0.05, 0.05, 0.05)
    body.add_color_stop_rgb(1.0, 0.0, 0.0, 0.0)
    cr.set_source(body)
    circle(cr, c, c, SMALL_RIM - 3.2)
    cr.fill()
    # A dark groove inside the rim and a fine ring further in.
    grey(cr, 0.0)
    ring(cr, c, c, SMALL_RIM - 3.2, SMALL_RIM - 2.2)
    fill_evenodd(cr)
    grey(cr, 0.22)
    ring(cr, c, c, 22.0, 22.8)
    fill_evenodd(cr)
    # The pointer dot.
    x, y = polar(c, c, 28.0, angle)
    grey(cr, 1.0)
    circle(cr, x, y, 4.3)
    cr.fill()
    return surface_grey_alpha(s)


def small_knob_strip():
    return np.vstack([small_knob_frame(i) for i in range(FRAMES)])


# Big knob: 287 x 287, RGBA ----------------------------------------------------------------------

BIG = 287
BIG_TIP = 80.0       # outermost radius: the cog's tips
BIG_ROOT = 73.0
BIG_BEZEL = 67.0
BIG_FACE = 63.0


def big_knob_frame(index):
    s = new_surface(BIG, BIG)
    cr = context(s)
    c = BIG / 2
    angle = frame_angle(index)

    # Cog ring: 30 teeth that turn with the knob, lit from above (the light does not turn).
    polygon(cr, gear_outline(c, c, 30, BIG_ROOT, BIG_TIP, angle, land=0.40))
    light = cairo.LinearGradient(0, c - BIG_TIP, 0, c + BIG_TIP)
    light.add_color_stop_rgb(0.0, 0.92, 0.92, 0.92)
    light.add_color_stop_rgb(0.5, 0.62, 0.62, 0.62)
    light.add_color_stop_rgb(1.0, 0.34, 0.34, 0.34)
    cr.set_source(light)
    cr.fill_preserve()
    grey(cr, 0.0)
    cr.set_line_width(1.1)
    cr.stroke()

    # Bezel between the cogs and the face.
    grey(cr, 0.0)
    circle(cr, c, c, BIG_ROOT + 0.4)
    cr.fill()
    bezel = cairo.LinearGradient(0, c - BIG_ROOT, 0, c + BIG_ROOT)
    bezel.add_color_stop_rgb(0.0, 0.80, 0.80, 0.80)
    bezel.add_color_stop_rgb(1.0, 0.25, 0.25, 0.25)
    cr.set_source(bezel)
    ring(cr, c, c, BIG_BEZEL, BIG_ROOT - 1.6)
    fill_evenodd(cr)
    # Rivets on the bezel, turning with it.
    for k in range(12):
        x, y = polar(c, c, (BIG_BEZEL + BIG_ROOT - 1.6) / 2, angle + 15 + k * 30)
        grey(cr, 0.08)
        circle(cr, x, y, 1.7)
        cr.fill()

    # Face: black with faint turned grooves.
    face = cairo.RadialGradient(c - 22, c - 30, 4, c, c, BIG_FACE)
    face.add_color_stop_rgb(0.0, 0.13, 0.13, 0.13)
    face.add_color_stop_rgb(0.6, 0.04, 0.04, 0.04)
    face.add_color_stop_rgb(1.0, 0.0, 0.0, 0.0)
    cr.set_source(face)
    circle(cr, c, c, BIG_BEZEL)
    cr.fill()
    for r in (50.0, 36.0):
        grey(cr, 0.19)
        ring(cr, c, c, r, r + 0.9)
        fill_evenodd(cr)
    # Index marks on the face that turn with it, dim so the pointer stays the one bright thing.
    for k in range(24):
        if k == 0:
            continue
        a = angle + k * 15
        grey(cr, 0.30)
        polygon(cr, [polar(c, c, 56.5, a - 0.9), polar(c, c, 61.5, a - 0.6),
                     polar(c, c, 61.5, a + 0.6), polar(c, c, 56.5, a + 0.9)])
        cr.fill()

    # Pointer: a long white blade from the hub to the bezel, with a dark keel line.
    grey(cr, 0.0)
    polygon(cr, [polar(c, c, 15.0, angle - 20), polar(c, c, 52.0, angle - 4.6), polar(c, c, 63.0, angle),
                 polar(c, c, 52.0, angle + 4.6), polar(c, c, 15.0, angle + 20)])
    cr.fill()
    grey(cr, 1.0)
    polygon(cr, [polar(c, c, 17.0, angle - 14), polar(c, c, 52.0, angle - 3.4), polar(c, c, 61.0, angle),
                 polar(c, c, 52.0, angle + 3.4), polar(c, c, 17.0, angle + 14)])
    cr.fill()
    # Hub: a grey boss with a slotted screw.
    hub = cairo.LinearGradient(0, c - 14, 0, c + 14)
    hub.add_color_stop_rgb(0.0, 0.62, 0.62, 0.62)
    hub.add_color_stop_rgb(1.0, 0.22, 0.22, 0.22)
    grey(cr, 0.0)
    circle(cr, c, c, 14.5)
    cr.fill()
    cr.set_source(hub)
    circle(cr, c, c, 13.0)
    cr.fill()
    grey(cr, 0.10)
    circle(cr, c, c, 6.0)
    cr.fill()
    grey(cr, 0.45)
    polygon(cr, [polar(c, c, 5.2, angle + 90 - 14), polar(c, c, 5.2, angle + 90 + 14),
                 polar(c, c, 5.2, angle - 90 - 14), polar(c, c, 5.2, angle - 90 + 14)])
    cr.fill()
    return surface_rgba(s)


def big_knob_strip():
    return np.vstack([big_knob_frame(i) for i in range(FRAMES)])
