#!/usr/bin/env python3
"""Start-up of the desktop game against a bare window, in one run, interleaved:

    bench/window/measure-start.py BUILD [RUNS [OTHER]]   (BUILD: a release build with -DCREASE_BENCH=ON;
                                                          OTHER: another build's game, say main's, in
                                                          the same rounds)

Run under a display (tests/platform/screenshot_xvfb.sh or xvfb-run -a). Each run starts one
program and reads its "first frame: T" line; the time from just before the start (on the same
monotonic clock) to T is its start-up, to a frame presented and finished. The programs:

  bare, 4x / bare, no MSAA   build/bench/crease_bare_window --samples 4|0, 60 frames
  game                       build/src/platform/crease --window, 60 frames, from the launch scene,
                             as a returning player starts it: one data folder, made by a first
                             run that is not counted (a first start also creates the saved
                             progress, an SQLite file written durably)

Peak resident memory comes from GNU time around each run (the game's 60 frames are a second of
the launch scene). Medians and every run are printed, then the game's median difference from the
bare window without multisampling, taken round by round (each round runs every program once, so
a busy moment of the machine falls on both sides of a difference).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(command, env):
    with tempfile.NamedTemporaryFile(mode="r") as stats:
        start = time.monotonic()
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", stats.name] + command, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, env=env)
        first = None
        for line in proc.stdout:
            if line.startswith("first frame: "):
                first = float(line.split(": ")[1])
        proc.wait()
        peak_kib = int(stats.read().strip().splitlines()[-1])
    if first is None:
        raise SystemExit(f"{command[0]}: no first frame (exit {proc.returncode})")
    return (first - start) * 1000.0, peak_kib / 1024.0


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    build = argv[1]
    runs = int(argv[2]) if len(argv) > 2 else 7
    bare = os.path.join(build, "bench", "crease_bare_window")
    game = os.path.join(build, "src", "platform", "crease")
    env = dict(os.environ)
    programs = {
        "bare, 4x MSAA": [bare, "--samples", "4", "--frames", "60"],
        "bare, no MSAA": [bare, "--samples", "0", "--frames", "60"],
        "game": [game, "--window", "--frames", "60"],
    }
    games = ["game"]
    if len(argv) > 3:
        programs["other game"] = [os.path.join(argv[3], "src", "platform", "crease"), "--window", "--frames", "60"]
        games.append("other game")
    results = {name: [] for name in programs}
    with tempfile.TemporaryDirectory() as data:
        for name in games:
            programs[name] += ["--data-dir", data]
            run(programs[name], env)
        for _ in range(runs):
            for name, command in programs.items():
                results[name].append(run(command, env))
    for name, values in results.items():
        starts = [v[0] for v in values]
        peaks = [v[1] for v in values]
        print(f"{name:15} first frame {statistics.median(starts):7.1f} ms (runs: {', '.join(f'{s:.0f}' for s in starts)})"
              f"   peak {statistics.median(peaks):6.1f} MiB (runs: {', '.join(f'{p:.1f}' for p in peaks)})")
    for name in games:
        pairs = list(zip(results[name], results["bare, no MSAA"]))
        print(f"{name} - bare, no MSAA, round by round: first frame {statistics.median([g[0] - b[0] for g, b in pairs]):+.1f} ms"
              f" (runs: {', '.join(f'{g[0] - b[0]:+.0f}' for g, b in pairs)}),"
              f" peak {statistics.median([g[1] - b[1] for g, b in pairs]):+.1f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
