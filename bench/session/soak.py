#!/usr/bin/env python3
"""A long session in one process: the headless game plays LEVELS levels (2,000 by default) from
the launch scene, with restarts, skips, taps that miss the paper and failed attempts among the
wins, and says every hundred levels how much memory it holds and how long its frames take:

    bench/session/soak.py [--levels N] [--build DIR] [--assets DIR] [--script-out FILE]

DIR is a release build (make bench makes build/bench; the default). The taps come from
`crease-levels taps LevelN`, which finds on each level where a player taps to win it, and to fail
it first, as the game picks lines. No ad may fill (the app-open card and the interstitials would
come at moments a script cannot know), so the run sets CREASE_ADS_FILL_RATE=0 and
CREASE_APP_OPEN_FILL_RATE=0; skips are granted at once.

Every hundred levels the script asks for a `state` line; as it arrives the driver reads the
process's resident memory (VmRSS), counts the objects the state lists and those that carry a
LineRenderer (the pooled fold-line renderers, shown or put away), and divides the wall time since
the last report by the frames run since: the headless step of a frame, no drawing. The table and
the slope of resident memory per level after level 300 go to stdout; docs/performance.md keeps
the figures.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
REPORT_EVERY = 100


def level_taps(tool, assets, n):
    out = subprocess.run([tool, "taps", f"Level{n}", "--assets", assets], check=True, capture_output=True, text=True)
    taps = {"win": [], "fail": []}
    for line in out.stdout.splitlines():
        kind, _line, x, y = line.split()
        taps[kind].append((float(x), float(y)))
    return taps


def write_script(levels, assets, taps):
    with open(os.path.join(assets, "DataManager.json"), encoding="utf-8") as f:
        data = json.load(f)
    templates = data["publicLevel"]
    unlock_wins = {t["unlockCondtion"] for t in data["themes"] if t["unlockCondtion"] > 0}
    rate_us = data.get("rateUsShowValue", 9)
    # The launch bar's 2.4 s and level 1's making.
    out = ["wait 2.5", "wait 0.5"]
    wins = 0
    kinds = {"win": 0, "skip": 0, "restart": 0, "miss": 0, "fail": 0}
    for counter in range(levels):
        t = taps[counter % templates + 1]
        if counter % REPORT_EVERY == 0:
            out.append("state")
        # A mix that repeats every 12 levels: skips, restarts after a fold, taps beside the
        # paper, failed attempts, and plain wins.
        turn = counter % 12
        if turn == 5:
            out += ["press Skip", "wait 0.2"]
            kinds["skip"] += 1
            continue
        if turn in (1, 7):
            x, y = t["win"][0]
            out += [f"tap {x:.4f} {y:.4f}", "wait 0.4", "press Restart", "wait 0.2"]
            kinds["restart"] += 1
        if turn in (2, 9):
            # Level 1's line runs along x = 0: 4 units beside every shipped sheet, on the play
            # area and under no button.
            out += ["tap 0 -4.6", "wait 0.1"]
            kinds["miss"] += 1
        if turn in (3, 10) and t["fail"]:
            for x, y in t["fail"]:
                out += [f"tap {x:.4f} {y:.4f}", "wait 0.4"]
            # The reset unfolds every line, one after the other.
            out.append(f"wait {0.5 * len(t['fail']) + 2.5:.1f}")
            kinds["fail"] += 1
        for k, (x, y) in enumerate(t["win"]):
            out.append(f"tap {x:.4f} {y:.4f}")
            out.append("wait 2.6" if k == len(t["win"]) - 1 else "wait 0.4")
        wins += 1
        kinds["win"] += 1
        if wins in unlock_wins:
            out += ["press Close Unlock", "wait 0.5"]
        if wins == rate_us:
            out += ["press Rate Later", "wait 0.5"]
    out.append("state")
    return "\n".join(out) + "\n", kinds


def memory_kb(pid):
    """Resident memory now and at its peak (VmRSS, VmHWM)."""
    found = {}
    with open(f"/proc/{pid}/status", encoding="utf-8") as f:
        for line in f:
            key = line.split(":")[0]
            if key in ("VmRSS", "VmHWM"):
                found[key] = int(line.split()[1])
    return found.get("VmRSS", 0), found.get("VmHWM", 0)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--levels", type=int, default=2000)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    parser.add_argument("--script-out", help="keep the generated script here")
    args = parser.parse_args(argv[1:])

    tool = os.path.join(args.build, "tools", "crease-levels")
    game = os.path.join(args.build, "src", "platform", "crease")
    taps = {n: level_taps(tool, args.assets, n) for n in range(1, 31)}
    script, kinds = write_script(args.levels, args.assets, taps)
    work = tempfile.mkdtemp(prefix="crease-soak-")
    script_path = args.script_out or os.path.join(work, "soak.script")
    with open(script_path, "w", encoding="utf-8") as f:
        f.write(script)
    print(f"soak: {args.levels} levels: {kinds['win']} wins, {kinds['skip']} skips, {kinds['restart']} restarts, "
          f"{kinds['miss']} taps beside the paper, {kinds['fail']} failed attempts; script {script_path}")

    env = dict(os.environ, CREASE_ADS_FILL_RATE="0", CREASE_APP_OPEN_FILL_RATE="0", CREASE_ASSETS=args.assets)
    proc = subprocess.Popen([game, "--headless", "--data-dir", os.path.join(work, "data"), "--script", script_path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    rows = []
    errors = []
    last_time, last_frame = time.monotonic(), 0
    for line in proc.stdout:
        # The app-open policy writes each failed load's reason as an error line; with no ads in
        # the build that is the one reason it can have.
        if line.startswith("error: ") and line.rstrip() != "error: no ads in this build":
            errors.append(line.rstrip())
        if not line.startswith("{"):
            continue
        rss, peak = memory_kb(proc.pid)
        now = time.monotonic()
        state = json.loads(line)
        objects = state["objects"]
        lines = [o for o in objects if any(c["type"] == "LineRenderer" for c in o["components"])]
        controller = next(c for o in objects for c in o["components"] if c["type"] == "LevelController")
        frames = state["frame"] - last_frame
        rows.append({"level": controller["currentLevel"], "wins": controller["winCount"], "rss": rss, "peak": peak,
                     "objects": len(objects), "lines": len(lines), "lines_shown": sum(1 for o in lines if o["active"]),
                     "frame_ms": (now - last_time) * 1000.0 / frames if frames > 0 else 0.0})
        last_time, last_frame = now, state["frame"]
    rc = proc.wait()
    stderr = proc.stderr.read()
    print("level  wins  resident KB  peak KB  objects  line renderers (shown)  ms per frame")
    for r in rows:
        print(f"{r['level']:5d} {r['wins']:5d} {r['rss']:12d} {r['peak']:8d} {r['objects']:8d} {r['lines']:10d}"
              f" ({r['lines_shown']:2d}) {r['frame_ms']:14.3f}")
    after = [r for r in rows if r["level"] >= 300]
    if len(after) >= 2:
        n = len(after)
        mx = sum(r["level"] for r in after) / n
        my = sum(r["rss"] for r in after) / n
        sxx = sum((r["level"] - mx) ** 2 for r in after)
        slope = sum((r["level"] - mx) * (r["rss"] - my) for r in after) / sxx if sxx else 0.0
        print(f"soak: resident memory after level 300: {slope:.3f} KB per level (least squares over {n} reports), "
              f"{after[0]['rss']} KB at level {after[0]['level']}, {after[-1]['rss']} KB at level {after[-1]['level']}")
    # Reports 300 levels apart hold the same template, so they compare without its own size.
    same = [r for r in rows if r["level"] >= 300 and r["level"] % 300 == 0]
    if same:
        print("soak: resident KB at levels " + ", ".join(str(r["level"]) for r in same) + " (level 1's template each): " +
              ", ".join(str(r["rss"]) for r in same))
    # The session played as written: every level reached, every win counted.
    if rows and (rows[-1]["level"] != args.levels or rows[-1]["wins"] != kinds["win"]):
        errors.append(f"the session ended at level {rows[-1]['level']} with {rows[-1]['wins']} wins, "
                      f"not {args.levels} with {kinds['win']}")
    if rc != 0 or errors:
        print(f"soak: the run ended with {rc}:", *errors[:5], stderr[-2000:], sep="\n", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
