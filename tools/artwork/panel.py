"""The upper panel: 91 greyscale frames of 620 x 356, one per position of the Tooth knob.

A night factory floor. Scan-line sky bands above a skyline of smoking stacks; the Tooth knob's
bezel at the top centre with a scale that lights up from 0 towards the knob's value; mounts for
the Cage and Aether knobs and a plate for Focus and Aspect; gears at the edges; and a conveyor
that carries the factory's children along under their cables, watched by the factory man.

Turning the Tooth knob runs the machine: the gears and rollers turn with it, the belt carries
the children left or right, the smoke drifts with it, and the sky's bands bend further the
further the knob is from 0. At 0 everything is straight and still.
"""

import math

import cairo
import numpy as np

from common import (circle, context, fill_evenodd, gear_outline, grey, new_surface, polar, polygon,
                    ring, rng, rounded_rect, surface_grey)
from knobs import FRAMES, frame_angle

WIDTH, HEIGHT = 620, 356

TOOTH_CENTRE = (309.5, 96.5)
CAGE_CENTRE = (154.5, 176.5)
AETHER_CENTRE = (465.5, 176.5)
FOCUS_CENTRE = (568.0, 52.0)
ASPECT_CENTRE = (568.0, 126.0)

HORIZON = 214.0
RAIL_Y = 262.0
BELT_TOP = 318.0
BELT_LEFT, BELT_RIGHT = 92.0, 528.0


# Sky ----------------------------------------------------------------------------------------------

def sky(cr, u):
    """Horizontal bands from black at the top to a dull glow at the horizon.

    Each band edge is a wave whose height grows with |u|; its phase follows u, so the bands roll
    one way for negative Tooth values and the other way for positive ones.
    """
    grey(cr, 0.0)
    cr.paint()
    bands = 15
    edge = [k * HORIZON / bands for k in range(bands + 1)]
    xs = np.linspace(-2, WIDTH + 2, 125)
    amplitude = 5.5 * abs(u) ** 1.2

    def wave(k):
        if k == 0 or k == bands:
            return [(x, edge[k]) for x in xs]
        phase = k * 0.9 + u * math.pi * 1.5
        return [(x, edge[k] + amplitude * math.sin(2 * math.pi * (x - 310) / 150 + phase)
                 * (0.4 + 0.6 * k / bands)) for x in xs]

    for k in range(bands):
        level = 0.018 + 0.165 * (k / (bands - 1)) ** 1.6
        top, bottom = wave(k), wave(k + 1)
        polygon(cr, top + bottom[::-1])
        grey(cr, level)
        cr.fill()
        # A thin dark scan line along every band edge.
        if k > 0:
            cr.move_to(*top[0])
            for p in top[1:]:
                cr.line_to(*p)
            grey(cr, level * 0.55)
            cr.set_line_width(1.0)
            cr.stroke()


# Skyline and smoke --------------------------------------------------------------------------------

# (x, width, top, kind): "stack" chimneys with hazard rings, "block" buildings with windows,
# "tank" round-topped silos.
SKYLINE = [
    (0, 34, 150, "block"), (14, 15, 34, "stack"), (40, 12, 66, "stack"), (56, 46, 132, "block"),
    (100, 22, 104, "tank"), (120, 64, 160, "block"), (196, 14, 120, "stack"),
    (408, 60, 150, "block"), (420, 14, 46, "stack"), (446, 11, 88, "stack"), (462, 40, 126, "tank"),
    (498, 30, 166, "block"), (505, 13, 112, "stack"), (520, 100, 176, "block"),
]
STACKS = [(x + w / 2, top, w) for x, w, top, kind in SKYLINE if kind == "stack"]


def skyline(cr, lit_fraction):
    windows = rng(7)
    for x, w, top, kind in SKYLINE:
        grey(cr, 0.035)
        if kind == "tank":
            cr.rectangle(x, top + w / 2, w, HORIZON + 40 - top)
            circle(cr, x + w / 2, top + w / 2, w / 2)
            cr.fill()
            grey(cr, 0.12)
            for k in range(3):
                cr.rectangle(x, top + w / 2 + 12 + k * 16, w, 1.2)
                cr.fill()
        elif kind == "stack":
            polygon(cr, [(x - 1.5, HORIZON + 40), (x + 1.5, top), (x + w - 1.5, top), (x + w + 1.5, HORIZON + 40)])
            cr.fill()
            cr.rectangle(x - 0.5, top - 3, w + 1, 4)
            cr.fill()
            # Two pale hazard rings near the top.
            for k in range(2):
                y = top + 9 + k * 9
                grey(cr, 0.50)
                cr.rectangle(x + 1.4, y, w - 2.8, 3.2)
                cr.fill()
        else:
            cr.rectangle(x, top, w, HORIZON + 40 - top)
            cr.fill()
            # Rows of small windows, some lit; more of them as the machine is driven harder.
            for wy in np.arange(top + 7, HORIZON - 4, 9):
                for wx in np.arange(x + 5, x + w - 5, 8):
                    draw = windows.random()
                    if draw < 0.10 + 0.45 * lit_fraction:
                        grey(cr, 0.42 + 0.5 * windows.random())
                    else:
                        windows.random()
                        grey(cr, 0.075)
                    cr.rectangle(wx, wy, 3, 4)
                    cr.fill()


def smoke(cr, u, s):
    """Puffs rising from every stack; s (0..1 across the frames) moves them up, u leans them."""
    puffs = 9
    for n, (cx, top, w) in enumerate(STACKS):
        for j in range(puffs):
            q = ((j + s * 4.0 + n * 0.37) % puffs) / puffs          # 0 at the mouth, 1 gone
            rise = q * (top + 30)
            lean = u * 26.0 * q ** 1.4 + math.sin(q * 7 + n) * 3.0
            r = w * 0.45 + q * 15
            fade = min(1.0, q * 6) * (1 - q) ** 1.2
            grey(cr, 0.30, 0.55 * fade)
            circle(cr, cx + lean, top - 4 - rise, r)
            cr.fill()


# Machinery ------------------------------------------------------------------------------------------

def rivet(cr, x, y, r=1.6):
    grey(cr, 0.02)
    circle(cr, x + 0.5, y + 0.6, r)
    cr.fill()
    grey(cr, 0.38)
    circle(cr, x, y, r)
    cr.fill()


def gear(cr, cx, cy, teeth, root, tip, turn, hub):
    polygon(cr, gear_outline(cx, cy, teeth, root, tip, turn))
    grey(cr, 0.10)
    cr.fill_preserve()
    grey(cr, 0.62)
    cr.set_line_width(1.6)
    cr.stroke()
    # Spokes as holes: dark windows between the rim and the hub.
    for k in range(6):
        a = turn + k * 60
        pts = []
        for f in np.linspace(-19, 19, 9):
            pts.append(polar(cx, cy, root - 7, a + f))
        for f in np.linspace(19, -19, 9):
            pts.append(polar(cx, cy, hub + 5, a + f * hub / root * 1.6))
        polygon(cr, pts)
        grey(cr, 0.02)
        cr.fill_preserve()
        grey(cr, 0.40)
        cr.set_line_width(1.0)
        cr.stroke()
    grey(cr, 0.62)
    ring(cr, cx, cy, hub - 1.5, hub)
    fill_evenodd(cr)
    grey(cr, 0.30)
    circle(cr, cx, cy, hub * 0.45)
    cr.fill()


def machine_wall(cr):
    """The wall behind the knobs: a girder at the horizon and pipes below it."""
    grey(cr, 0.055)
    cr.rectangle(0, HORIZON, WIDTH, BELT_TOP - HORIZON)
    cr.fill()
    grey(cr, 0.28)
    cr.rectangle(0, HORIZON, WIDTH, 1.5)
    cr.fill()
    grey(cr, 0.12)
    cr.rectangle(0, HORIZON + 1.5, WIDTH, 8)
    cr.fill()
    for x in np.arange(6, WIDTH, 16):
        rivet(cr, x, HORIZON + 5.5, 1.3)
    # Vertical ribs in the wall.
    for x in np.arange(20, WIDTH, 40):
        grey(cr, 0.085)
        cr.rectangle(x, HORIZON + 10, 6, BELT_TOP - HORIZON - 10)
        cr.fill()
    # Two pipes with flanges.
    for y, r in ((236.0, 5.5), (250.0, 3.5)):
        pipe = cairo.LinearGradient(0, y - r, 0, y + r)
        pipe.add_color_stop_rgb(0.0, 0.16, 0.16, 0.16)
        pipe.add_color_stop_rgb(0.35, 0.46, 0.46, 0.46)
        pipe.add_color_stop_rgb(1.0, 0.05, 0.05, 0.05)
        cr.set_source(pipe)
        cr.rectangle(0, y - r, WIDTH, 2 * r)
        cr.fill()
        for x in np.arange(34, WIDTH, 92 if r > 4 else 58):
            cr.set_source(pipe)
            cr.rectangle(x, y - r - 1.8, 5, 2 * r + 3.6)
            cr.fill()


def knob_mount(cr, cx, cy, radius):
    grey(cr, 0.0)
    circle(cr, cx + 1, cy + 2, radius + 3)
    cr.fill()
    grey(cr, 0.07)
    circle(cr, cx, cy, radius)
    cr.fill()
    grey(cr, 0.30)
    ring(cr, cx, cy, radius - 1.4, radius)
    fill_evenodd(cr)
    for k in range(8):
        x, y = polar(cx, cy, radius - 4.5, 22.5 + k * 45)
        rivet(cr, x, y, 1.4)


def tooth_bezel(cr, t):
    """The bezel around the Tooth knob with its scale: ticks from 0 to the value are lit."""
    cx, cy = TOOTH_CENTRE
    # Housing under the bezel, down to the rail.
    grey(cr, 0.0)
    polygon(cr, [(cx - 64, 150), (cx + 64, 150), (cx + 86, RAIL_Y + 2), (cx - 86, RAIL_Y + 2)])
    cr.fill()
    grey(cr, 0.075)
    polygon(cr, [(cx - 60, 150), (cx + 60, 150), (cx + 82, RAIL_Y), (cx - 82, RAIL_Y)])
    cr.fill()
    for k in range(-4, 5):
        x = cx + k * 15
        grey(cr, 0.03)
        polygon(cr, [(x - 2.5, 196), (x + 2.5, 196), (x + 2.5 + k * 2.2, RAIL_Y - 6), (x - 2.5 + k * 2.2, RAIL_Y - 6)])
        cr.fill()

    grey(cr, 0.0)
    circle(cr, cx, cy + 3, 107)
    cr.fill()
    grey(cr, 0.06)
    circle(cr, cx, cy, 104)
    cr.fill()
    grey(cr, 0.34)
    ring(cr, cx, cy, 102.2, 104)
    fill_evenodd(cr)
    grey(cr, 0.02)
    circle(cr, cx, cy, 83.5)
    cr.fill()
    for k in range(31):
        a = -135 + 9 * k
        major = k % 5 == 0
        lit = (0 <= a <= t) or (t <= a <= 0)
        level = 1.0 if lit else (0.34 if major else 0.20)
        r0, r1 = (86.0, 98.0) if major else (87.5, 94.5)
        half = 1.5 if major else 0.9
        grey(cr, level)
        polygon(cr, [polar(cx, cy, r0, a - half * 86 / r0), polar(cx, cy, r1, a - half * 86 / r1),
                     polar(cx, cy, r1, a + half * 86 / r1), polar(cx, cy, r0, a + half * 86 / r0)])
        cr.fill()
    # The value marker outside the scale.
    grey(cr, 1.0)
    polygon(cr, [polar(cx, cy, 99.5, t), polar(cx, cy, 104.5, t - 2.6), polar(cx, cy, 104.5, t + 2.6)])
    cr.fill()
    for x, y in (polar(cx, cy, 94, 158), polar(cx, cy, 94, -158)):
        rivet(cr, x, y, 2.0)


def focus_aspect_plate(cr):
    x, y, w, h = 526.0, 10.0, 84.0, 152.0
    grey(cr, 0.0)
    rounded_rect(cr, x + 1.5, y + 2.5, w, h, 11)
    cr.fill()
    grey(cr, 0.075)
    rounded_rect(cr, x, y, w, h, 11)
    cr.fill()
    grey(cr, 0.30)
    rounded_rect(cr, x + 0.75, y + 0.75, w - 1.5, h - 1.5, 10.3)
    cr.set_line_width(1.5)
    cr.stroke()
    for cx, cy in (FOCUS_CENTRE, ASPECT_CENTRE):
        grey(cr, 0.015)
        circle(cr, cx, cy, 34.5)
        cr.fill()
        grey(cr, 0.22)
        ring(cr, cx, cy, 34.5, 35.7)
        fill_evenodd(cr)
        # Range ends of the knob: short marks at -135 and +135 degrees.
        for a in (-135, 135):
            grey(cr, 0.45)
            polygon(cr, [polar(cx, cy, 32.5, a - 3), polar(cx, cy, 35.5, a - 3),
                         polar(cx, cy, 35.5, a + 3), polar(cx, cy, 32.5, a + 3)])
            cr.fill()
    for rx, ry in ((x + 7, y + 7), (x + w - 7, y + 7), (x + 7, y + h - 7), (x + w - 7, y + h - 7),
                   (x + 7, y + h / 2), (x + w - 7, y + h / 2)):
        rivet(cr, rx, ry, 1.7)


# The children and the factory man ---------------------------------------------------------------

def child(cr, x, feet_y, height, bow):
    """A small figure with its head hung forward, a cable running up from the back of its head."""
    k = height / 30.0
    head_x, head_y = x + 2.6 * k + bow, feet_y - 25.5 * k
    grey(cr, 0.48)
    cr.set_line_width(0.9)
    cr.move_to(head_x - 2.8 * k, head_y - 2.6 * k)
    cr.curve_to(head_x - 5 * k, head_y - 12, x - 3, RAIL_Y + 18, x - 3, RAIL_Y + 2)
    cr.stroke()
    grey(cr, 0.80)
    # Legs.
    cr.rectangle(x - 3.4 * k, feet_y - 9.5 * k, 2.5 * k, 9.5 * k)
    cr.rectangle(x + 0.9 * k, feet_y - 9.5 * k, 2.5 * k, 9.5 * k)
    cr.fill()
    # Smock.
    polygon(cr, [(x - 3.6 * k + bow * 0.3, feet_y - 21.5 * k), (x + 4.2 * k + bow * 0.3, feet_y - 21.5 * k),
                 (x + 5.6 * k, feet_y - 8.5 * k), (x - 5.6 * k, feet_y - 8.5 * k)])
    cr.fill()
    # Arms hanging a little forward.
    cr.set_line_width(1.9 * k)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.move_to(x + 4.0 * k + bow * 0.3, feet_y - 20 * k)
    cr.line_to(x + 5.6 * k + bow * 0.4, feet_y - 11 * k)
    cr.stroke()
    cr.set_line_cap(cairo.LINE_CAP_BUTT)
    # Head, hung forward.
    circle(cr, head_x, head_y, 4.5 * k)
    cr.fill()
    # Dark eye socket on the face side.
    grey(cr, 0.12)
    circle(cr, head_x + 2.3 * k, head_y + 0.9 * k, 0.9 * k)
    cr.fill()


def children(cr, u):
    spacing = 54.0
    count = 9
    span = spacing * count
    offset = u * 96.0
    shapes = rng(11)
    sizes = [0.86 + 0.16 * shapes.random() for _ in range(count)]
    bows = [1.2 + 1.4 * shapes.random() for _ in range(count)]
    cr.save()
    cr.rectangle(BELT_LEFT, RAIL_Y, BELT_RIGHT - BELT_LEFT, BELT_TOP - RAIL_Y + 1)
    cr.clip()
    for i in range(count):
        x = BELT_LEFT - 10 + ((i * spacing + 26 + offset) % span)
        child(cr, x, BELT_TOP, 30 * sizes[i], bows[i])
    cr.restore()


def factory_man(cr):
    """The factory man at the head of the line: top hat, long coat, white eyes, a long cane."""
    x, feet = 34.0, BELT_TOP

    def silhouette():
        # Coat, legs and shoulders.
        polygon(cr, [(x - 11, 240), (x + 11, 240), (x + 15, 297), (x + 6.5, 299), (x + 6.5, feet), (x + 1.2, feet),
                     (x, 303), (x - 1.2, feet), (x - 6.5, feet), (x - 6.5, 299), (x - 16, 297)])
        rounded_rect(cr, x - 13, 234, 26, 15, 6)
        # Head and top hat.
        circle(cr, x + 1, 224.5, 8.0)
        cr.rectangle(x - 13, 214.0, 27, 3.4)
        cr.rectangle(x - 8, 188.0, 17, 27.5)
        # Arm out to the cane.
        polygon(cr, [(x + 8, 239), (x + 30, 259), (x + 27.5, 263.5), (x + 6, 249)])

    # A pale edge all round, so he stands out from the gear behind him.
    silhouette()
    grey(cr, 0.58)
    cr.set_line_width(2.4)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.stroke()
    silhouette()
    grey(cr, 0.0)
    cr.fill()
    grey(cr, 0.40)
    cr.rectangle(x - 8, 208.5, 17, 2.6)
    cr.fill()
    # The cane, pointing at the line.
    grey(cr, 0.70)
    cr.set_line_width(1.7)
    cr.move_to(x + 28, 261)
    cr.line_to(x + 56, 292)
    cr.stroke()
    # Eyes.
    grey(cr, 1.0)
    circle(cr, x + 0.6, 224.0, 1.4)
    circle(cr, x + 5.0, 224.0, 1.4)
    cr.fill()


# Conveyor ---------------------------------------------------------------------------------------

def conveyor(cr, u, t):
    # Overhead rail that holds the cables.
    grey(cr, 0.0)
    cr.rectangle(BELT_LEFT - 30, RAIL_Y - 3, BELT_RIGHT - BELT_LEFT + 60, 7)
    cr.fill()
    grey(cr, 0.52)
    cr.rectangle(BELT_LEFT - 30, RAIL_Y - 2, BELT_RIGHT - BELT_LEFT + 60, 2)
    cr.fill()
    grey(cr, 0.22)
    cr.rectangle(BELT_LEFT - 30, RAIL_Y, BELT_RIGHT - BELT_LEFT + 60, 3)
    cr.fill()
    # Tunnel mouths at both ends of the belt.
    for x0, x1 in ((BELT_LEFT - 30, BELT_LEFT), (BELT_RIGHT, BELT_RIGHT + 30)):
        grey(cr, 0.13)
        cr.rectangle(x0 - 4, RAIL_Y + 4, x1 - x0 + 8, BELT_TOP - RAIL_Y - 4)
        cr.fill()
        grey(cr, 0.0)
        cr.rectangle(x0, RAIL_Y + 8, x1 - x0, BELT_TOP - RAIL_Y - 8)
        cr.fill()
        # Hazard chevrons over the mouth.
        cr.save()
        cr.rectangle(x0 - 4, RAIL_Y + 4, x1 - x0 + 8, 4)
        cr.clip()
        for k in range(-2, 8):
            grey(cr, 0.7)
            polygon(cr, [(x0 - 4 + k * 8, RAIL_Y + 8), (x0 + k * 8, RAIL_Y + 4), (x0 + 4 + k * 8, RAIL_Y + 4),
                         (x0 + k * 8, RAIL_Y + 8)])
            cr.fill()
        cr.restore()
    # Belt.
    grey(cr, 0.0)
    cr.rectangle(BELT_LEFT - 34, BELT_TOP, BELT_RIGHT - BELT_LEFT + 68, 19)
    cr.fill()
    grey(cr, 0.22)
    cr.rectangle(BELT_LEFT - 34, BELT_TOP, BELT_RIGHT - BELT_LEFT + 68, 2.5)
    cr.fill()
    shift = (u * 96.0) % 12.0
    cr.save()
    cr.rectangle(BELT_LEFT - 34, BELT_TOP, BELT_RIGHT - BELT_LEFT + 68, 2.5)
    cr.clip()
    for x in np.arange(BELT_LEFT - 46 + shift, BELT_RIGHT + 46, 12.0):
        grey(cr, 0.05)
        cr.rectangle(x, BELT_TOP, 2, 2.5)
        cr.fill()
    cr.restore()
    # Rollers with spokes, turning with the belt.
    for x in np.arange(BELT_LEFT - 22, BELT_RIGHT + 30, 27.0):
        cy = BELT_TOP + 10.5
        grey(cr, 0.30)
        circle(cr, x, cy, 6.0)
        cr.fill()
        grey(cr, 0.05)
        circle(cr, x, cy, 4.6)
        cr.fill()
        for k in range(3):
            a = t * 3.2 + k * 60
            grey(cr, 0.42)
            polygon(cr, [polar(x, cy, 4.4, a - 12), polar(x, cy, 4.4, a + 12),
                         polar(x, cy, 4.4, a + 180 - 12), polar(x, cy, 4.4, a + 180 + 12)])
            cr.fill()
    # Floor with a hazard stripe.
    grey(cr, 0.0)
    cr.rectangle(0, BELT_TOP + 19, WIDTH, HEIGHT - BELT_TOP - 19)
    cr.fill()
    y0, y1 = 343.0, 352.0
    cr.save()
    cr.rectangle(0, y0, WIDTH, y1 - y0)
    cr.clip()
    grey(cr, 0.09)
    cr.paint()
    for x in np.arange(-12, WIDTH + 12, 18.0):
        grey(cr, 0.36)
        polygon(cr, [(x, y1), (x + 9, y0), (x + 18, y0), (x + 9, y1)])
        cr.fill()
    cr.restore()
    grey(cr, 0.22)
    cr.rectangle(0, y0 - 1, WIDTH, 1)
    cr.rectangle(0, y1, WIDTH, 1)
    cr.fill()


# One frame --------------------------------------------------------------------------------------

def background_frame(index):
    t = frame_angle(index)
    u = t / 135.0
    s = index / (FRAMES - 1)
    surface = new_surface(WIDTH, HEIGHT)
    cr = context(surface)
    sky(cr, u)
    skyline(cr, abs(u))
    smoke(cr, u, s)
    machine_wall(cr)
    # Gears at the right edge and behind the factory man.
    gear(cr, 604, 232, 20, 47, 54, t * 1.15, 12)
    gear(cr, 546, 284, 11, 22, 29, -t * 1.15 * 20 / 11 + 9, 7)
    gear(cr, 8, 236, 16, 37, 44, -t * 1.4, 10)
    knob_mount(cr, *CAGE_CENTRE, 48)
    knob_mount(cr, *AETHER_CENTRE, 48)
    tooth_bezel(cr, t)
    focus_aspect_plate(cr)
    conveyor(cr, u, t)
    children(cr, u)
    factory_man(cr)
    return surface_grey(surface)


def background_strip():
    return np.vstack([background_frame(i) for i in range(FRAMES)])
