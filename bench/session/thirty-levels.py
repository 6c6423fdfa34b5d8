#!/usr/bin/env python3
"""Writes a headless script (docs/headless.md) that plays all thirty levels from the launch scene:

    bench/session/thirty-levels.py CREASE [ASSETS] > session.script

Each level is folded in a winning order read from its source (each line once the lines its "win"
list names are folded, the lowest number first); the panels that a win opens (a theme's unlock,
the rating request) are closed as a player would close them. No ad may fill
(CREASE_ADS_FILL_RATE=0, CREASE_APP_OPEN_FILL_RATE=0): a script cannot know when one comes. The
measurements of docs/performance.md run it.

Each tap lands at the middle of the part of its line drawn on the paper, where a player sees it:
after earlier folds that can lie far from the authored line's middle, so the script asks the game
(CREASE, the program, run headless) for the drawn ends before each tap, from a run of the
script so far ending in `state`.
"""
import json
import os
import subprocess
import sys
import tempfile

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


def drawn_middle(game, assets, script, index):
    """The middle of line `index` as the game draws it after `script`, or None."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "so-far.script")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(script + ["state", "quit"]) + "\n")
        env = dict(os.environ, CREASE_ASSETS=assets, CREASE_ADS_FILL_RATE="0", CREASE_APP_OPEN_FILL_RATE="0")
        run = subprocess.run([game, "--headless", "--script", path, "--data-dir", os.path.join(folder, "data")],
                             env=env, capture_output=True, text=True, check=False)
    states = [line for line in run.stdout.splitlines() if line.startswith("{")]
    if run.returncode != 0 or not states:
        raise SystemExit(f"{game} stopped ({run.returncode}) before the tap:\n{run.stdout[-2000:]}{run.stderr[-2000:]}")
    for thing in json.loads(states[-1])["objects"]:
        for component in thing.get("components", []):
            for line in component.get("lines", []) if component.get("type") == "LineRenderComponent" else []:
                if line["index"] == index and line["shown"] and len(line["ends"]) >= 2:
                    a, b = line["ends"][0], line["ends"][-1]
                    return (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    return None


def panel_wins(assets):
    """The win counts whose win opens a panel: theme unlocks, and the rating request."""
    with open(os.path.join(assets, "DataManager.json"), encoding="utf-8") as f:
        data = json.load(f)
    unlock_wins = {t["unlockCondtion"] for t in data["themes"] if t["unlockCondtion"] > 0}
    return unlock_wins, data.get("rateUsShowValue", RATE_US_WIN)


def level_commands(assets, n, wins, unlock_wins, rate_us, tap_point=None, before=()):
    """Plays level n as the win that brings the win count to `wins`, and closes its panel.

    `tap_point(script, line)` says where to tap a line after the commands so far (`before` and
    this level's); without it the tap goes to the middle of the line as its source gives it."""
    with open(os.path.join(assets, "LevelSources", f"Level{n}.json"), encoding="utf-8") as f:
        source = json.load(f)
    order = winning_order(source["foldLines"])
    out = [f"# Level {n}: lines {', '.join(map(str, order))}"]
    for k, line in enumerate(order):
        if tap_point is None:
            fold = source["foldLines"][line]
            x, y = (fold["A"][0] + fold["B"][0]) / 2, (fold["A"][1] + fold["B"][1]) / 2
        else:
            point = tap_point(list(before) + out, line)
            if point is None:
                raise SystemExit(f"level {n}: line {line} is not drawn when its turn comes")
            x, y = point
        out.append(f"tap {x:.3f} {y:.3f}")
        out.append("wait 2.6" if k == len(order) - 1 else "wait 0.4")
    # The rating request wins over a theme reached by the same win.
    if wins == rate_us:
        out += ["press Rate Later", "wait 0.5"]
    elif wins in unlock_wins:
        out += ["press Close Unlock", "wait 0.5"]
    return out


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: thirty-levels.py CREASE [ASSETS] > session.script\n")
        return 2
    game = os.path.abspath(argv[1])
    assets = os.path.abspath(argv[2] if len(argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
    unlock_wins, rate_us = panel_wins(assets)
    out = ["# All thirty levels from the launch scene (bench/session/thirty-levels.py).",
           "wait 2.5", "wait 1"]
    # Each tap goes where the game draws the line at that moment, not where the source has it.
    drawn = lambda script, line: drawn_middle(game, assets, script, line)
    for n in range(1, 31):
        out += level_commands(assets, n, n, unlock_wins, rate_us, drawn, out)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
