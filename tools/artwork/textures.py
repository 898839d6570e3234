"""The four vector drawings: the turning textures behind the Cage and Aether knobs, and the Focus
and Aspect knobs, which are nothing but their drawing.

Each drawing is a list of shapes (circles, rings and polygons) filled black or white through a
class, written as plain SVG that JUCE's parser reads: a view box at the origin, no width or
height, the <style> element first (JUCE only knows a class once it has read its rule), straight
polygon edges and circle arcs only. JUCE sizes a drawable to the integer box around its shapes'
geometry, so the outermost shapes are placed to touch the view box's edges exactly.
"""

import math
import re
import xml.etree.ElementTree as ET

from common import polar

WHITE = "w"
BLACK = "k"
HIDDEN = "h"

STYLE_RULES = {
    WHITE: "fill:#fff;",
    BLACK: "fill:#000;",
    HIDDEN: "opacity:0;",
}


def number(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


class Drawing:
    def __init__(self, size, root_attributes=""):
        self.size = size
        self.root_attributes = root_attributes
        self.items = []          # ("circle", cls, cx, cy, r) | ("ring", ...) | ("poly", cls, pts)
        self.hidden_items = []   # the same, inside a group that is never seen

    def circle(self, cls, cx, cy, r, hidden=False):
        (self.hidden_items if hidden else self.items).append(("circle", cls, cx, cy, r))

    def ring(self, cls, cx, cy, inner, outer):
        self.items.append(("ring", cls, cx, cy, inner, outer))

    def poly(self, cls, points, hidden=False):
        (self.hidden_items if hidden else self.items).append(("poly", cls, list(points)))

    # SVG ----------------------------------------------------------------------------------------

    @staticmethod
    def _element(item):
        kind, cls = item[0], item[1]
        if kind == "circle":
            _, _, cx, cy, r = item
            return f'<circle class="{cls}" cx="{number(cx)}" cy="{number(cy)}" r="{number(r)}"/>'
        if kind == "ring":
            # Outer circle one way round, inner circle the other, so the hole stays open under
            # either fill rule.
            _, _, cx, cy, inner, outer = item
            o, i = number(outer), number(inner)
            d = (f"M{number(cx - outer)} {number(cy)}A{o} {o} 0 1 0 {number(cx + outer)} {number(cy)}"
                 f"A{o} {o} 0 1 0 {number(cx - outer)} {number(cy)}Z"
                 f"M{number(cx - inner)} {number(cy)}A{i} {i} 0 1 1 {number(cx + inner)} {number(cy)}"
                 f"A{i} {i} 0 1 1 {number(cx - inner)} {number(cy)}Z")
            return f'<path class="{cls}" d="{d}"/>'
        _, _, points = item
        d = "M" + "L".join(f"{number(x)} {number(y)}" for x, y in points) + "Z"
        return f'<path class="{cls}" d="{d}"/>'

    def svg(self):
        used = sorted({item[1] for item in self.items + self.hidden_items}
                      | ({HIDDEN} if self.hidden_items else set()))
        style = "".join(f".{c}{{{STYLE_RULES[c]}}}" for c in used)
        size = number(self.size)
        lines = [f'<svg xmlns="http://www.w3.org/2000/svg"{self.root_attributes} viewBox="0 0 {size} {size}">',
                 f"<defs><style>{style}</style></defs>"]
        lines += [self._element(item) for item in self.items]
        if self.hidden_items:
            lines.append(f'<g class="{HIDDEN}">')
            lines += [self._element(item) for item in self.hidden_items]
            lines.append("</g>")
        lines.append("</svg>")
        return "\n".join(lines) + "\n"


def tapered_bar(cx, cy, angle, r0, r1, w0, w1):
    """A straight radial bar from radius r0 to r1, w0 wide at its foot and w1 at its end."""
    a = math.radians(angle)
    ux, uy = math.sin(a), -math.cos(a)      # outwards
    nx, ny = math.cos(a), math.sin(a)       # across
    return [(cx + ux * r0 - nx * w0 / 2, cy + uy * r0 - ny * w0 / 2),
            (cx + ux * r1 - nx * w1 / 2, cy + uy * r1 - ny * w1 / 2),
            (cx + ux * r1 + nx * w1 / 2, cy + uy * r1 + ny * w1 / 2),
            (cx + ux * r0 + nx * w0 / 2, cy + uy * r0 + ny * w0 / 2)]


def spike(cx, cy, angle, r0, half_width_degrees, tip):
    """A triangle standing on the circle r0, its point at `tip` (a point)."""
    return [polar(cx, cy, r0, angle - half_width_degrees), tip, polar(cx, cy, r0, angle + half_width_degrees)]


def curved_thorn(cx, cy, angle, r0, r1, base_degrees, bend_degrees, steps=7):
    """A tapering thorn from r0 out to r1 that bends sideways by bend_degrees on its way out."""
    left, right = [], []
    for k in range(steps + 1):
        f = k / steps
        r = r0 + (r1 - r0) * f
        centre = angle + bend_degrees * f * f
        half = base_degrees * (1 - f) * (r0 / r) / 2
        left.append(polar(cx, cy, r, centre - half))
        right.append(polar(cx, cy, r, centre + half))
    return left[:-1] + [left[-1]] + right[-2::-1]


# The drawings -----------------------------------------------------------------------------------

def cage_texture():
    """Sixteen bars between banded rings, barbed on the outside: the cage around the Cage knob.

    The knob itself covers the middle; the drawing shows only as the Cage value scales it up.
    """
    size = 181.24
    c = size / 2
    d = Drawing(size)
    d.circle(BLACK, c, c, 84.5)
    # Eight barbs, the four upright ones touching the view box; the bottom one stops 0.02 short.
    for k in range(8):
        angle = k * 45.0
        reach = 90.60 if angle == 180.0 else c
        tip = polar(c, c, reach, angle)
        if angle in (0.0, 90.0, 180.0, 270.0):
            tip = (round(tip[0], 2), round(tip[1], 2))
        d.poly(BLACK, spike(c, c, angle, 79.0, 7.6, tip))
        d.poly(WHITE, spike(c, c, angle, 81.0, 4.6, polar(c, c, reach - 3.2, angle)))
    d.ring(WHITE, c, c, 80.5, 83.5)
    d.ring(WHITE, c, c, 66.0, 67.6)
    d.ring(WHITE, c, c, 53.0, 54.2)
    d.ring(WHITE, c, c, 43.0, 46.5)
    for k in range(16):
        angle = k * 22.5 + 11.25
        d.poly(WHITE, tapered_bar(c, c, angle, 45.0, 81.5, 3.2, 5.0))
    for k in range(16):
        angle = k * 22.5 + 11.25
        x, y = polar(c, c, 66.8, angle)
        d.circle(WHITE, x, y, 3.1)
        d.circle(BLACK, x, y, 1.2)
    return d


def aether_texture():
    """A ring of inward fangs with thorns flaring out, longest upright: the Aether's maw.

    Only the thorns reach the top and bottom edges; two invisible dots pin the left and right
    edges, so the drawable is square and its centre is the maw's centre.
    """
    size = 154.52
    c = size / 2
    d = Drawing(size)
    # Thorns: straight upright pair touching top and bottom, curved ones shorter towards the sides.
    for k in range(14):
        angle = k * 360.0 / 14
        if angle in (0.0, 180.0):
            continue
        upright = abs(math.cos(math.radians(angle)))
        reach = 65.0 + 8.5 * upright ** 1.2
        bend = 14.0 if k % 2 else -14.0
        d.poly(BLACK, curved_thorn(c, c, angle, 54.0, reach + 2.0, 16.0, bend))
        d.poly(WHITE, curved_thorn(c, c, angle, 55.0, reach, 11.0, bend))
    for angle, tip_y in ((0.0, 0.0), (180.0, 154.51)):
        base = spike(c, c, angle, 52.0, 9.5, (c, tip_y))
        d.poly(BLACK, base)
        inner_tip = (c, tip_y + 3.4) if angle == 0.0 else (c, tip_y - 3.4)
        d.poly(WHITE, spike(c, c, angle, 54.0, 5.8, inner_tip))
    d.circle(BLACK, c, c, 61.0)
    d.ring(WHITE, c, c, 57.0, 60.0)
    d.ring(WHITE, c, c, 42.0, 43.4)
    # Fangs hanging inwards from the rim.
    for k in range(18):
        angle = k * 20.0 + 10.0
        tip = polar(c, c, 44.5 if k % 2 else 47.5, angle + 3.0)
        d.poly(WHITE, spike(c, c, angle, 57.5, 6.2, tip))
    # Small eyes between the fangs' roots, one in three.
    for k in range(6):
        angle = k * 60.0 + 30.0
        x, y = polar(c, c, 51.5, angle)
        d.circle(WHITE, x, y, 2.3)
        d.circle(BLACK, x, y, 1.0)
    d.circle(WHITE, 2.4, c, 2.4, hidden=True)
    d.circle(WHITE, size - 2.4, c, 2.4, hidden=True)
    return d


def _knob_face(d, c):
    d.circle(WHITE, c, c, c)
    d.circle(BLACK, c, c, c - 2.6)
    d.ring(WHITE, c, c, c - 6.2, c - 5.4)


def _pointer(d, c):
    """The pointer mark, straight up: a slim blade with a notch cut into the rim above it."""
    d.poly(BLACK, [(c - 3.4, 0.0 + 1.2), (c + 3.4, 1.2), (c + 2.2, 7.5), (c - 2.2, 7.5)])
    d.poly(WHITE, [(c - 2.2, 3.0), (c + 2.2, 3.0), (c + 1.6, 15.5), (c, 17.5), (c - 1.6, 15.5)])


def focus_knob():
    """Aether: Focus: a sighting reticle."""
    size = 63.0
    c = size / 2
    d = Drawing(size, ' x="0" y="0"')
    _knob_face(d, c)
    d.ring(WHITE, c, c, 9.6, 12.6)
    for k in range(4):
        angle = k * 90.0 + 45.0
        d.poly(WHITE, tapered_bar(c, c, angle, 14.5, 21.0, 2.8, 1.4))
    d.circle(WHITE, c, c, 3.4)
    _pointer(d, c)
    return d


def aspect_knob():
    """Aether: Aspect: an hourglass."""
    size = 63.0
    c = size / 2
    d = Drawing(size, ' x="0" y="0"')
    _knob_face(d, c)
    top, bottom, half = c - 11.0, c + 14.0, 8.6
    d.poly(WHITE, [(c - half - 2.8, top - 2.6), (c + half + 2.8, top - 2.6),
                   (c + half + 2.8, top), (c - half - 2.8, top)])
    d.poly(WHITE, [(c - half - 2.8, bottom), (c + half + 2.8, bottom),
                   (c + half + 2.8, bottom + 2.6), (c - half - 2.8, bottom + 2.6)])
    # Glass: an outline of two cones meeting at a waist, sand in the lower cone.
    waist = c + 1.5
    outer = [(c - half, top), (c + half, top), (c + 1.6, waist), (c + half, bottom), (c - half, bottom),
             (c - 1.6, waist)]
    d.poly(WHITE, outer)
    inset = [(c - half + 2.4, top + 1.4), (c + half - 2.4, top + 1.4), (c + 0.4, waist - 1.4),
             (c - 0.4, waist - 1.4)]
    d.poly(BLACK, inset)
    d.poly(BLACK, [(c - 0.4, waist + 1.4), (c + 0.4, waist + 1.4), (c + 3.2, waist + 4.6),
                   (c - 3.2, waist + 4.6)])
    _pointer(d, c)
    return d


TEXTURES = {
    "cage_back.svg": cage_texture,
    "aether_back.svg": aether_texture,
    "offset_focus_knob.svg": focus_knob,
    "offset_aspect_knob.svg": aspect_knob,
}


# Reading the files back, for the previews -------------------------------------------------------

class ParsedSvg:
    """The subset of SVG these drawings use, drawn with cairo."""

    def __init__(self, path):
        root = ET.parse(path).getroot()
        ns = "{http://www.w3.org/2000/svg}"
        self.size = float(root.get("viewBox").split()[2])
        self.styles = {}
        for style in root.iter(ns + "style"):
            for cls, body in re.findall(r"\.([\w-]+)\{([^}]*)\}", style.text or ""):
                self.styles[cls] = dict(item.split(":") for item in body.split(";") if item)
        self.shapes = []
        self._walk(root, ns, 1.0)

    def _walk(self, element, ns, opacity):
        for child in element:
            tag = child.tag.replace(ns, "")
            style = self.styles.get(child.get("class", ""), {})
            alpha = opacity * float(style.get("opacity", "1"))
            if tag == "g":
                self._walk(child, ns, alpha)
            elif tag in ("circle", "path"):
                fill = style.get("fill", "#000")
                level = 1.0 if fill.lower() in ("#fff", "#ffffff") else 0.0
                self.shapes.append((tag, child.attrib, level, alpha))

    def draw(self, cr):
        for tag, attrib, level, alpha in self.shapes:
            if alpha <= 0:
                continue
            cr.new_path()
            if tag == "circle":
                cr.arc(float(attrib["cx"]), float(attrib["cy"]), float(attrib["r"]), 0, 2 * math.pi)
            else:
                self._path(cr, attrib["d"])
            cr.set_source_rgba(level, level, level, alpha)
            cr.fill()

    @staticmethod
    def _path(cr, d):
        tokens = re.findall(r"[MLAZ]|-?[\d.]+", d)
        i, command, here = 0, None, (0.0, 0.0)
        while i < len(tokens):
            if tokens[i] in "MLAZ":
                command = tokens[i]
                i += 1
                if command == "Z":
                    cr.close_path()
                    continue
            if command in "ML":
                here = (float(tokens[i]), float(tokens[i + 1]))
                (cr.move_to if command == "M" else cr.line_to)(*here)
                i += 2
                if command == "M":
                    command = "L"
            elif command == "A":
                r = float(tokens[i])
                sweep = int(tokens[i + 4])
                end = (float(tokens[i + 5]), float(tokens[i + 6]))
                # Only half circles are written: the centre is the chord's midpoint.
                cx, cy = (here[0] + end[0]) / 2, (here[1] + end[1]) / 2
                a0 = math.atan2(here[1] - cy, here[0] - cx)
                a1 = math.atan2(end[1] - cy, end[0] - cx)
                if sweep:
                    cr.arc(cx, cy, r, a0, a1 if a1 > a0 else a1 + 2 * math.pi)
                else:
                    cr.arc_negative(cx, cy, r, a0, a1 if a1 < a0 else a1 - 2 * math.pi)
                here = end
                i += 7
