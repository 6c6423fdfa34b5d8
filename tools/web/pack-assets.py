#!/usr/bin/env python3
"""Copies what the browser build packs from assets/ into a staging folder.

    pack-assets.py ASSETS OUT

Left out are the sources the game never reads at run time: the icons' SVG sources (icons are
rasterised at build time), the level sources, and dot files. The level pictures, the album's
small copies of them and theme art go in as SVG, which the game draws when it loads them, without
their comments and the white space between their tags. JSON files lose the white space between their tokens, nothing else: every
string and number keeps its exact text.
OUT is made anew each time, so a deleted asset does not linger in the page.
"""
import os
import re
import shutil
import sys

SKIPPED_DIRS = {"LevelSources", "icons"}
# Top folders whose SVG files are drawn by the game itself.
DRAWN_DIRS = {"Pictures", "Themes", "Album"}


def strip_svg(text):
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    return re.sub(r">\s+<", "><", text).strip()


def strip_json(text):
    out = []
    in_string = False
    escaped = False
    for c in text:
        if in_string:
            out.append(c)
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif c not in " \t\r\n":
            out.append(c)
    return "".join(out)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: pack-assets.py ASSETS OUT\n")
        return 2
    source, target = argv[1], argv[2]
    if not os.path.isdir(source):
        sys.stderr.write(f"pack-assets.py: {source} is not a folder\n")
        return 1
    shutil.rmtree(target, ignore_errors=True)
    count = 0
    for folder, dirs, files in os.walk(source):
        relative = os.path.relpath(folder, source)
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not (relative == "." and d in SKIPPED_DIRS))
        for name in sorted(files):
            top = relative.split(os.sep)[0]
            if name.startswith(".") or (name.endswith(".svg") and top not in DRAWN_DIRS):
                continue
            src = os.path.join(folder, name)
            dst = os.path.join(target, relative, name)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            if name.endswith(".json") or name.endswith(".svg"):
                with open(src, encoding="utf-8") as f:
                    text = f.read()
                with open(dst, "w", encoding="utf-8", newline="") as f:
                    f.write(strip_json(text) if name.endswith(".json") else strip_svg(text))
            else:
                shutil.copyfile(src, dst)
            count += 1
    print(f"pack-assets.py: {count} files from {source} in {target}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
