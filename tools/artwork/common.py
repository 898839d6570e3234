"""Shared drawing helpers: cairo surfaces, fonts, geometry and exact-mode PNG writing.

Everything here is deterministic: no clocks, no unseeded randomness, fixed font options and a fixed
zlib level, so the same Debian packages always produce the same bytes.
"""

import math

import cairo
import numpy as np
from PIL import Image

SANS = "Liberation Sans"
SANS_NARROW = "Liberation Sans Narrow"
SERIF = "Liberation Serif"

# The one red of the help overlay and the help button; the editor writes its small read-outs in
# the same (254, 95, 85).
ALARM_RED = (254 / 255, 95 / 255, 85 / 255)
CAPTION_YELLOW = (1.0, 0.86, 0.12)


def new_surface(width, height):
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)


def context(surface):
    cr = cairo.Context(surface)
    cr.set_antialias(cairo.ANTIALIAS_GRAY)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_NONE)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    cr.set_font_options(options)
    return cr


def grey(cr, level, alpha=1.0):
    cr.set_source_rgba(level, level, level, alpha)


def set_font(cr, family, size, bold=False, italic=False):
    cr.select_font_face(family,
                        cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
                        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)


def surface_rgba(surface):
    """The surface as straight (not premultiplied) RGBA bytes, shape (height, width, 4)."""
    surface.flush()
    height, width = surface.get_height(), surface.get_width()
    stride = surface.get_stride()
    raw = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(height, stride)[:, :width * 4]
    bgra = raw.reshape(height, width, 4).astype(np.uint32)
    alpha = bgra[:, :, 3]
    out = np.zeros((height, width, 4), dtype=np.uint8)
    safe = np.maximum(alpha, 1)
    for dst, src in ((0, 2), (1, 1), (2, 0)):
        straight = (bgra[:, :, src] * 255 + safe // 2) // safe
        out[:, :, dst] = np.where(alpha > 0, np.minimum(straight, 255), 0)
    out[:, :, 3] = alpha
    return out


def luminance(rgb):
    """Integer luma of an RGB array; greys map to themselves."""
    r, g, b = (rgb[..., i].astype(np.uint32) for i in range(3))
    return ((r * 299 + g * 587 + b * 114 + 500) // 1000).astype(np.uint8)


def surface_grey(surface):
    """An opaque surface as one greyscale plane."""
    return luminance(surface_rgba(surface))


def surface_grey_alpha(surface):
    rgba = surface_rgba(surface)
    return np.dstack([luminance(rgba), rgba[:, :, 3]])


def write_png(path, pixels, mode):
    """Writes 8-bit, non-interlaced PNG in exactly the given mode ("L", "LA" or "RGBA")."""
    Image.fromarray(np.ascontiguousarray(pixels), mode).save(path, format="PNG", compress_level=9)


# Geometry ---------------------------------------------------------------------------------------

def polar(cx, cy, radius, angle_degrees):
    """A point at a clock angle: 0 is straight up, positive angles turn clockwise."""
    a = math.radians(angle_degrees)
    return cx + radius * math.sin(a), cy - radius * math.cos(a)


def polygon(cr, points):
    cr.move_to(*points[0])
    for p in points[1:]:
        cr.line_to(*p)
    cr.close_path()


def circle(cr, cx, cy, radius):
    cr.new_sub_path()
    cr.arc(cx, cy, radius, 0, 2 * math.pi)


def ring(cr, cx, cy, inner, outer):
    """An annulus, filled with the even-odd rule."""
    circle(cr, cx, cy, outer)
    circle(cr, cx, cy, inner)


def fill_evenodd(cr):
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    cr.fill()
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)


def gear_outline(cx, cy, teeth, root, tip, turn_degrees, land=0.42, steps=3):
    """Points of a cog wheel: trapezoidal teeth between the root and tip circles."""
    points = []
    pitch = 360.0 / teeth
    for k in range(teeth):
        base = turn_degrees + k * pitch
        # root, rising flank, flat tip, falling flank
        for f in np.linspace(0.0, 0.5 - land / 2 - 0.08, steps):
            points.append(polar(cx, cy, root, base + f * pitch))
        points.append(polar(cx, cy, tip, base + (0.5 - land / 2) * pitch))
        points.append(polar(cx, cy, tip, base + (0.5 + land / 2) * pitch))
        for f in np.linspace(0.5 + land / 2 + 0.08, 1.0, steps, endpoint=False):
            points.append(polar(cx, cy, root, base + f * pitch))
    return points


def rounded_rect(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def rng(seed):
    """A seeded generator, so scattered details land in the same places on every run."""
    return np.random.default_rng(seed)
