#!/usr/bin/env python3
"""Writes each theme's icons (icon.svg, iconLarge.svg) from its background.svg.

    python3 tools/make-theme-icons.py [THEMES_DIR]   (default assets/Themes)

An icon is a thumbnail of the theme: a square window on its background with rounded corners and
a faint edge, so pale themes still read on the pale panels. A pattern is shown at twice its size
on screen, so its weave or dots can be told apart at icon size; a scene (WINDOW) shows its whole
width, around the part that tells it apart (the moon, the sun, the hills). The files are
committed; run this again after changing a background.
"""

import os
import re
import sys

# The square of the background (x, y, side, of its 540 x 960) that each icon shows; patterns
# show the middle at twice their size.
WINDOW = {"Dusk": (0, 220, 540), "Meadow": (0, 225, 540), "Sunrise": (0, 420, 540)}
PATTERN_WINDOW = (135, 345, 270)
# Drawn in a 512-unit square; the small icon is rasterised at 192 pixels, the large one at 200
# (the picker's cell shows a 200-unit picture, one pixel per unit).
SIZES = {"icon": 192, "iconLarge": 200}
RADIUS = 92


def background_body(path):
    text = open(path, encoding="utf-8").read()
    body = re.search(r"<svg[^>]*>(.*)</svg>", text, re.S)
    if not body:
        raise SystemExit(f"{path}: no <svg> element")
    return re.sub(r"<!--.*?-->", "", body.group(1), flags=re.S).strip()


def icon(theme, body, size):
    x, y, side = WINDOW.get(theme, PATTERN_WINDOW)
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 512 512">
<!-- The {theme} theme: {"iconLarge" if size == SIZES["iconLarge"] else "icon"}, made by tools/make-theme-icons.py from background.svg. -->
<defs>
<clipPath id="tile-clip"><rect width="512" height="512" rx="{RADIUS}"/></clipPath>
</defs>
<g clip-path="url(#tile-clip)">
<svg width="512" height="512" viewBox="{x} {y} {side} {side}" preserveAspectRatio="xMidYMid slice">
{body}
</svg>
</g>
<rect x="3" y="3" width="506" height="506" rx="{RADIUS - 3}" fill="none" stroke="#3a2f28" stroke-opacity="0.14" stroke-width="6"/>
</svg>
"""


def main(argv):
    root = argv[1] if len(argv) > 1 else "assets/Themes"
    for theme in sorted(os.listdir(root)):
        background = os.path.join(root, theme, "background.svg")
        if not os.path.isfile(background):
            continue
        body = background_body(background)
        for name, size in SIZES.items():
            with open(os.path.join(root, theme, name + ".svg"), "w", encoding="utf-8") as out:
                out.write(icon(theme, body, size))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
