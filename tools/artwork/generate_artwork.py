#!/usr/bin/python3
"""Draws every picture the editor embeds and writes them into a directory.

    /usr/bin/python3 tools/artwork/generate_artwork.py resources
    /usr/bin/python3 tools/artwork/generate_artwork.py OUT --only teef_png,cage_back_svg

The output is the same, byte for byte, on every run with the same Debian packages (python3-cairo,
python3-pil, python3-numpy, fonts-liberation). Previews: tools/artwork/preview_artwork.py.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import knobs      # noqa: E402
import panel      # noqa: E402
import pictures   # noqa: E402
import textures   # noqa: E402
from common import write_png  # noqa: E402


def png(make, mode):
    return lambda path: write_png(path, make(), mode)


def svg(make):
    def write(path):
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(make().svg())
    return write


ARTWORK = {
    "back_filmstrip91frms620x356each.png": png(panel.background_strip, "L"),
    "bigknob_filmstrip91frms287x287each.png": png(knobs.big_knob_strip, "RGBA"),
    "smallknob_filmstrip91frms81x81each.png": png(knobs.small_knob_strip, "LA"),
    "boring_area.png": png(pictures.boring_area, "L"),
    "help_overlay.png": png(pictures.help_overlay, "RGBA"),
    "help_btn_off.png": png(lambda: pictures.help_button(False), "RGBA"),
    "help_btn_on.png": png(lambda: pictures.help_button(True), "RGBA"),
    "teef.png": png(pictures.teef, "RGBA"),
    "behindknobcage.png": png(pictures.cage_emblem, "RGBA"),
    "behindknobaether.png": png(pictures.aether_emblem, "RGBA"),
    **{name: png(lambda text=text, width=width: pictures.caption(text, width), "RGBA")
       for name, (text, width) in pictures.CAPTIONS.items()},
    **{name: svg(make) for name, make in textures.TEXTURES.items()},
}


def resource_name(file_name):
    return file_name.replace(".", "_")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output", help="directory to write the pictures into")
    parser.add_argument("--only", help="comma-separated resource names (teef_png, ...) to draw")
    args = parser.parse_args()
    wanted = set(args.only.split(",")) if args.only else None
    os.makedirs(args.output, exist_ok=True)
    for file_name, write in ARTWORK.items():
        if wanted is not None and resource_name(file_name) not in wanted:
            continue
        write(os.path.join(args.output, file_name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
