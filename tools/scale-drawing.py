#!/usr/bin/env python3
"""Writes a copy of an SVG drawing that the game draws at another size:

    scale-drawing.py SOURCE OUT FACTOR

Only the root's width and height change (rounded up, as rsvg-convert --zoom sizes a picture);
its viewBox keeps the drawing's own units, so the game's rasteriser draws the same shapes
smaller. The album's pictures ship this way: a few hundred bytes each instead of a PNG.
"""
import math
import re
import sys


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: scale-drawing.py SOURCE OUT FACTOR\n")
        return 2
    source, out, factor = argv[1], argv[2], float(argv[3])
    with open(source, encoding="utf-8") as f:
        text = f.read()
    root = re.search(r"<svg\b[^>]*>", text)
    if not root:
        sys.stderr.write(f"scale-drawing.py: {source} has no <svg> element\n")
        return 1
    tag = root.group(0)
    sizes = {}
    for name in ("width", "height"):
        m = re.search(r'\s%s="([0-9.]+)"' % name, tag)
        if not m:
            sys.stderr.write(f"scale-drawing.py: {source}: the <svg> element has no {name} in pixels\n")
            return 1
        sizes[name] = float(m.group(1))
        tag = tag.replace(m.group(0), f' {name}="{math.ceil(sizes[name] * factor - 1e-9)}"')
    if "viewBox=" not in tag:
        tag = tag.replace("<svg", f'<svg viewBox="0 0 {sizes["width"]:g} {sizes["height"]:g}"', 1)
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write(text[:root.start()] + tag + text[root.end():])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
