#!/usr/bin/env python3
"""Writes a headless script (docs/headless.md) that plays all thirty levels from the launch scene:

    bench/session/thirty-levels.py [ASSETS] > session.script

Each level is folded in a winning order read from its source (each line once the lines its "win"
list names are folded, the lowest number first), a tap at the middle of each line (where
the picking measures from); the panels that a win opens (a theme's unlock, the rating
request) are closed as a player would close them. No ad may fill (CREASE_ADS_FILL_RATE=0,
CREASE_APP_OPEN_FILL_RATE=0): a script cannot know when one comes. The measurements of
docs/performance.md run it.

Known limit: the tap at a line's middle was where the picking measured from when this was
written. Since picking measures to the part of each line drawn on the paper, the middle of a
line can lie off the folded sheet: the script then stops at level 24 (22 wins in its log). It wants
a tap point on the drawn part of each line after the folds before it.
"""
import json
import os
import sys

# Wins that open a panel before the next level, from assets/DataManager.json.
RATE_US_WIN = 9


def winning_order(lines):
    folded = []
    while len(folded) < len(lines):
        ready = [i for i, line in enumerate(lines) if i not in folded and set(line.get("win", [])) <= set(folded)]
        if not ready:
            raise SystemExit("no line can be folded after " + str(folded))
        folded.append(ready[0])
    return folded


def panel_wins(assets):
    """The win counts whose win opens a panel: theme unlocks, and the rating request."""
    with open(os.path.join(assets, "DataManager.json"), encoding="utf-8") as f:
        data = json.load(f)
    unlock_wins = {t["unlockCondtion"] for t in data["themes"] if t["unlockCondtion"] > 0}
    return unlock_wins, data.get("rateUsShowValue", RATE_US_WIN)


def level_commands(assets, n, wins, unlock_wins, rate_us):
    """Plays level n as the win that brings the win count to `wins`, and closes its panel."""
    with open(os.path.join(assets, "LevelSources", f"Level{n}.json"), encoding="utf-8") as f:
        source = json.load(f)
    order = winning_order(source["foldLines"])
    out = [f"# Level {n}: lines {', '.join(map(str, order))}"]
    for k, line in enumerate(order):
        fold = source["foldLines"][line]
        x, y = (fold["A"][0] + fold["B"][0]) / 2, (fold["A"][1] + fold["B"][1]) / 2
        out.append(f"tap {x:.3f} {y:.3f}")
        out.append("wait 2.6" if k == len(order) - 1 else "wait 0.4")
    # The rating request wins over a theme reached by the same win.
    if wins == rate_us:
        out += ["press Rate Later", "wait 0.5"]
    elif wins in unlock_wins:
        out += ["press Close Unlock", "wait 0.5"]
    return out


def main(argv):
    assets = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    unlock_wins, rate_us = panel_wins(assets)
    out = ["# All thirty levels from the launch scene (bench/session/thirty-levels.py).",
           "wait 2.5", "wait 1"]
    for n in range(1, 31):
        out += level_commands(assets, n, n, unlock_wins, rate_us)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
