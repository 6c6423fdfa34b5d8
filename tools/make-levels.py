#!/usr/bin/env python3
"""Writes the starter level templates assets/Levels/LevelN.json from the short descriptions below.

Each level is operated the way the game plays it: the sheet is cut along each fold line and the
pieces on the line's folding side (the left of A -> B) are mirrored across it, in the winning
order. What is left is the folded sheet; every piece remembers the reflections that carried it
there, so its outline in the flat sheet is its folded outline carried back, and its picture
coordinates are those of the place where it landed. The picture fills the bounding box of the
folded sheet, and so does the flat picture quad.

The sheet must be convex (every cut of a convex piece by a line gives convex pieces). Lines
must start and end outside the sheet, as the game decides sides by the angle from the start.

Run `python3 tools/make-levels.py` after changing a description and commit what it writes;
`--check` only reports whether the files on disk are what it would write.
"""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
EPS = 1e-9


def rect(x0, y0, x1, y1):
    # Clockwise from the lower-left corner, the order the fixtures use.
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


# order: the winning order (line indices). win: per line, the lines that must be folded first.
LEVELS = [
    {   # One fold: the left half over the right.
        "name": "Level1", "picture": "Pictures/Level1", "back": [0.98, 0.85, 0.72, 1],
        "sheet": rect(-2, -1.5, 2, 1.5),
        "lines": [((0, -3), (0, 3))],
        "win": [[]], "show": [[]], "order": [0],
    },
    {   # Two flaps that overlap in the middle: the right one must lie on top.
        "name": "Level2", "picture": "Pictures/Level2", "back": [0.78, 0.88, 0.95, 1],
        "sheet": rect(-1.75, -1.75, 1.75, 1.75),
        "lines": [((-0.75, -3), (-0.75, 3)), ((0.75, 3), (0.75, -3))],
        "win": [[], [0]], "show": [[], []], "order": [0, 1],
    },
    {   # Left, right, then the bottom strip up over both.
        "name": "Level3", "picture": "Pictures/Level3", "back": [0.84, 0.93, 0.8, 1],
        "sheet": rect(-2, -2.25, 2, 1.5),
        "lines": [((-1, -3), (-1, 3)), ((1, 3), (1, -3)), ((3, -0.75), (-3, -0.75))],
        "win": [[], [0], [0, 1]], "show": [[], [], []], "order": [0, 1, 2],
    },
    {   # An envelope: a diamond whose four corners fold to the middle, top first, then
        # clockwise; the last corner's fold line appears once the first is folded.
        "name": "Level4", "picture": "Pictures/Level4", "back": [0.96, 0.8, 0.82, 1],
        "sheet": [(0, 2), (2, 0), (0, -2), (-2, 0)],
        "lines": [((-3, 1), (3, 1)), ((1, 3), (1, -3)), ((3, -1), (-3, -1)), ((-1, -3), (-1, 3))],
        "win": [[], [0], [1], [2]], "show": [[], [], [], [0]], "order": [0, 1, 2, 3],
    },
    {   # The top half down, then the lower right corner of both layers over a slanted line.
        "name": "Level5", "picture": "Pictures/Level5", "back": [0.9, 0.84, 0.96, 1],
        "sheet": rect(-1.5, -2, 1.5, 2),
        "lines": [((-3, 0), (3, 0)), ((3, 0.5), (-0.5, -3))],
        "win": [[], [0]], "show": [[], []], "order": [0, 1],
    },
]


# ---- plane geometry ------------------------------------------------------------------------

def side(line, p):
    (ax, ay), (bx, by) = line
    return (bx - ax) * (p[1] - ay) - (by - ay) * (p[0] - ax)


def clip(poly, line, keep_left):
    """The part of a convex polygon on one side of a line (Sutherland-Hodgman)."""
    out = []
    n = len(poly)
    for i in range(n):
        p, q = poly[i], poly[(i + 1) % n]
        sp, sq = side(line, p), side(line, q)
        inp = sp >= -EPS if keep_left else sp <= EPS
        inq = sq >= -EPS if keep_left else sq <= EPS
        if inp:
            out.append(p)
        if (sp > EPS and sq < -EPS) or (sp < -EPS and sq > EPS):
            t = sp / (sp - sq)
            out.append((p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t))
    # Drop repeats and points that do not turn the outline.
    clean = []
    for p in out:
        if not clean or abs(p[0] - clean[-1][0]) > EPS or abs(p[1] - clean[-1][1]) > EPS:
            clean.append(p)
    if len(clean) > 1 and abs(clean[0][0] - clean[-1][0]) <= EPS and abs(clean[0][1] - clean[-1][1]) <= EPS:
        clean.pop()
    return clean if area(clean) > 1e-6 else None


def area(poly):
    if not poly or len(poly) < 3:
        return 0.0
    s = 0.0
    for i in range(len(poly)):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % len(poly)]
        s += x0 * y1 - x1 * y0
    return abs(s) / 2


def reflection(line):
    """The affine map (2x2 matrix, offset) that mirrors the plane across a line."""
    (ax, ay), (bx, by) = line
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    m = ((2 * ux * ux - 1, 2 * ux * uy), (2 * ux * uy, 2 * uy * uy - 1))
    off = (ax - (m[0][0] * ax + m[0][1] * ay), ay - (m[1][0] * ax + m[1][1] * ay))
    return m, off


def apply(t, p):
    m, off = t
    return (m[0][0] * p[0] + m[0][1] * p[1] + off[0], m[1][0] * p[0] + m[1][1] * p[1] + off[1])


def compose(a, b):
    """a after b."""
    (am, ao), (bm, bo) = a, b
    m = tuple(tuple(sum(am[i][k] * bm[k][j] for k in range(2)) for j in range(2)) for i in range(2))
    o = apply(a, bo)
    return m, o


IDENTITY = (((1.0, 0.0), (0.0, 1.0)), (0.0, 0.0))


def fold_level(level):
    """Cut and fold in the winning order. Pieces: (folded outline, map flat -> folded, cut lines)."""
    pieces = [(list(level["sheet"]), IDENTITY, [])]
    for index in level["order"]:
        line = level["lines"][index]
        mirror = reflection(line)
        moved = False
        after = []
        for poly, to_folded, cuts in pieces:
            left = clip(poly, line, True)
            right = clip(poly, line, False)
            split = left is not None and right is not None
            for part, is_left in ((left, True), (right, False)):
                if part is None:
                    continue
                part_cuts = cuts + [index] if split else cuts
                if is_left:
                    moved = True
                    after.append(([apply(mirror, p) for p in part], compose(mirror, to_folded), part_cuts))
                else:
                    after.append((part, to_folded, part_cuts))
        if not moved:
            sys.exit(f"{level['name']}: line {index} moves nothing in the winning order")
        pieces = after
    return pieces


def invert(t):
    (a, b), (c, d) = t[0]
    det = a * d - b * c
    m = ((d / det, -b / det), (-c / det, a / det))
    off = apply((m, (0.0, 0.0)), t[1])
    return m, (-off[0], -off[1])


def r(v):
    v = round(v, 6)
    return 0.0 if v == 0 else v


# ---- template ------------------------------------------------------------------------------

class Ids:
    def __init__(self):
        self.next = 1

    def take(self):
        self.next += 1
        return self.next - 1


def layer(ids, name, kind, material, color, flats, z, uvs=None):
    creator_obj, creator = ids.take(), ids.take()
    children, piece_ids = [], []
    for i, _ in enumerate(flats):
        obj, mesh, renderer, piece = ids.take(), ids.take(), ids.take(), ids.take()
        piece_ids.append(piece)
        children.append({
            "id": obj, "name": f"{name}({i})", "transform": {"position": [0, 0, z]},
            "components": [
                {"type": "MeshFilter", "id": mesh},
                {"type": "MeshRenderer", "id": renderer},
                {"type": "BasePiece", "id": piece, "mesh": mesh, "meshRenderer": renderer,
                 "sliceLines": flats[i][1]},
            ]})
    component = {"type": kind, "id": creator, "material": material, "color": color,
                 "pieceCache": piece_ids,
                 "polygonCache": [{"points": [[r(x), r(y)] for x, y in poly]} for poly, _ in flats]}
    if uvs is not None:
        component["listUVMesh"] = [{"uv": [[r(u), r(v)] for u, v in uv]} for uv in uvs]
    return {"id": creator_obj, "name": name, "components": [component], "children": children}, creator


def template(level):
    pieces = fold_level(level)
    xs = [p[0] for poly, _, _ in pieces for p in poly]
    ys = [p[1] for poly, _, _ in pieces for p in poly]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    flats, uvs = [], []
    for poly, to_folded, cuts in pieces:
        back = invert(to_folded)
        flat = [apply(back, p) for p in poly]
        # Keep every flat outline clockwise, as the sheet is; the folded ring turns with it so
        # each point keeps its own picture coordinate.
        landed = list(poly)
        signed = sum(flat[i][0] * flat[(i + 1) % len(flat)][1] - flat[(i + 1) % len(flat)][0] * flat[i][1]
                     for i in range(len(flat)))
        if signed > 0:
            flat.reverse()
            landed.reverse()
        flats.append((flat, sorted(set(cuts))))
        uvs.append([((x - x0) / (x1 - x0), (y - y0) / (y1 - y0)) for x, y in landed])

    ids = Ids()
    root, base, folder, data, lines_id = ids.take(), ids.take(), ids.take(), ids.take(), ids.take()
    paper, paper_id = layer(ids, "PaperPieceCreator", "BasePieceCreator", "Materials/Paper", [1, 1, 1, 1], flats, 0)
    picture, picture_id = layer(ids, "TexturePieceCreator", "TexturePieceCreator", "Materials/Picture",
                                [1, 1, 1, 1], flats, 0.005, uvs)
    back, back_id = layer(ids, "PaperBackCreator", "BasePieceCreator", "Materials/Paper", level["back"], flats, 0.001)
    image_obj, image_mesh, image_renderer = ids.take(), ids.take(), ids.take()
    image = {
        "id": image_obj, "name": "MainImage", "active": False,
        # The quad is the unit square about its object, placed and sized by the transform: the
        # win's copy glides its origin to the centre, and the picture's outline is that square.
        "transform": {"position": [r((x0 + x1) / 2), r((y0 + y1) / 2), 0], "scale": [r(x1 - x0), r(y1 - y0), 1]},
        "components": [
            {"type": "MeshFilter", "id": image_mesh, "mesh": {
                "type": "Mesh", "name": "MainImage",
                "vertices": [[-0.5, -0.5, 0], [-0.5, 0.5, 0], [0.5, 0.5, 0], [0.5, -0.5, 0]],
                "uv": [[0, 0], [0, 1], [1, 1], [1, 0]], "triangles": [0, 1, 2, 0, 2, 3]}},
            {"type": "MeshRenderer", "id": image_renderer, "castShadows": False},
        ]}
    fold_lines = []
    for i, (a, b) in enumerate(level["lines"]):
        fold_lines.append({"line": {"A": list(a), "B": list(b)},
                           "conditionShowLineList": level["show"][i], "conditionWinLineList": level["win"][i]})
    return {"objects": [{
        "id": root, "name": level["name"],
        "components": [
            {"type": "BaseLevel", "id": base, "_meshFolder": folder, "levelData": data,
             "paperPieceCreator": paper_id, "texturePieceCreator": picture_id, "paperBackCreator": back_id,
             "ignoreSliceValue": False},
            {"type": "MeshFolder2D", "id": folder, "mainImageMesh": image_mesh,
             "mainImageTexture": level["picture"], "foldLines": fold_lines},
            {"type": "LevelData", "id": data, "mainTextureList": [level["picture"]] * len(flats)},
            {"type": "LineRenderComponent", "id": lines_id, "baseLevel": base},
        ],
        "children": [paper, picture, back, image],
    }]}, (x0, y0, x1, y1)


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for level in LEVELS:
        tree, box = template(level)
        text = json.dumps(tree, indent=1) + "\n"
        path = os.path.join(ROOT, "Levels", level["name"] + ".json")
        old = open(path).read() if os.path.exists(path) else None
        if check:
            if old != text:
                stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if old != text:
            with open(path, "w") as f:
                f.write(text)
        w, h = box[2] - box[0], box[3] - box[1]
        print(f"{level['name']}: {len(tree['objects'][0]['children'][0]['children'])} pieces, "
              f"picture box {box[0]:g},{box[1]:g} to {box[2]:g},{box[3]:g} ({w:g} x {h:g})")
    if stale:
        print("out of date: " + ", ".join(stale))
        sys.exit(1)


if __name__ == "__main__":
    main()
