#!/usr/bin/env python3
"""Kills the real game at random moments while it wins levels, and checks the saved progress after
each kill:

    kill-during-wins.py CREASE ASSETS WORK_DIR [KILLS]

CREASE is the game's executable, run headless (docs/headless.md) on a data folder under WORK_DIR
with a script that wins levels from wherever the saved progress stands; two games are killed side
by side, each on folders of its own, most runs starting from the gameplay scene and one in five
from the launch scene. KILLS defaults to 200, or
to $CREASE_DURABILITY_KILLS when that is set (docs/durability.md: the longer mode is 1000).
$CREASE_DURABILITY_SEED repeats a run.

After each kill the store must pass SQLite's integrity check and the next run must open it
without a warning; every win the game acknowledged (its "end win" log line, written after the win
is stored) must be there, and at most one more; current_level and win_count must move together (the script
never skips); and a theme whose threshold the wins have passed must be reached, or its unlock
panel owed to the next start, which the next script then closes.
"""
import importlib.util
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    "session", os.path.join(HERE, "..", "..", "..", "bench", "session", "thirty-levels.py"))
session = importlib.util.module_from_spec(spec)
spec.loader.exec_module(session)

# Levels whose winning taps the session script knows to work; past it a fresh folder starts.
LAST_LEVEL = 20
# Most kills fall a random moment after the start of the run's first win (its "Wining" line; the
# win's writes follow at once): inside or between its writes. One in KILL_ANYWHERE falls a
# random moment after the start instead: in the start-up, opening the store, the launch scene, a
# fold, a celebration, a panel. Every run begins where the last one's saved progress stands, so
# the kills walk through twenty levels' wins, their panels included.
AFTER_WIN = (0.0, 0.04)
KILL_ANYWHERE = 4
ANYWHERE = (0.0, 1.5)
# A run that shows no win in this long is stuck.
STUCK_SECONDS = 20
# Games killed side by side, each on data folders of its own.
LANES = 2
# One run in this many starts from the launch scene, which writes the first launch's switches;
# the others start from the gameplay scene, as a test may, to spend their time on wins.
LAUNCH_EVERY = 5

class Problem(Exception):
    pass


def fail(message, out=""):
    sys.stderr.write("kill-during-wins: " + message + "\n")
    if out:
        sys.stderr.write("the run's output:\n" + out[-4000:] + "\n")
    sys.exit(1)


def saved(data):
    """What the store file holds, after SQLite's integrity check; None before the file exists."""
    path = os.path.join(data, "prefs.db")
    if not os.path.exists(path):
        return None
    db = sqlite3.connect(path)
    try:
        check = db.execute("PRAGMA integrity_check").fetchall()
        if check != [("ok",)]:
            raise Problem(f"the store in {data} is damaged after a kill: {check}")
        if not db.execute("SELECT name FROM sqlite_schema WHERE name = 'prefs'").fetchall():
            return {}
        return dict(db.execute("SELECT key, value FROM prefs").fetchall())
    finally:
        db.close()


def script_from(values, assets, unlock_wins, rate_us, launch):
    level = values.get("current_level", 0)
    wins = values.get("win_count", 0)
    out = ["wait 3" if launch else "wait 0.1"]
    if values.get("theme_unlock_owed", 0):
        out += ["# the unlock panel a kill cut off", "wait 0.4", "press Close Unlock", "wait 0.5"]
    for n in range(level + 1, LAST_LEVEL + 1):
        wins += 1
        out += session.level_commands(assets, n, wins, unlock_wins, rate_us)
    return "\n".join(out) + "\n"


class Lane:
    """One game at a time, killed over and over on its own data folders."""

    def __init__(self, name, work, crease, assets, panels, themes, rng, seed):
        self.name, self.work, self.crease, self.assets = name, work, crease, assets
        self.unlock_wins, self.rate_us = panels
        self.themes, self.rng, self.seed = themes, rng, seed
        self.folder = 0
        self.data = os.path.join(work, f"{name}-data-0")
        self.kills = self.after_wins = 0
        self.failure = None

    def check(self, kill, before, out):
        where = f"lane {self.name} kill {kill} (seed {self.seed}, folder {self.data})"
        for line in out.splitlines():
            if line.startswith(("warning: saved data", "error: ")) and "no ads in this build" not in line:
                return f"{where}: the run wrote \"{line}\""
        after = saved(self.data)
        if after is None:
            return None
        level, wins = after.get("current_level", 0), after.get("win_count", 0)
        # The game logs "end win" once the win is stored; the log is flushed line by line.
        acked_now = out.count("\nend win\n") + out.startswith("end win\n")
        won = wins - before
        if level != wins:
            return f"{where}: current_level {level} and win_count {wins} parted"
        if won < acked_now:
            return f"{where}: {acked_now} wins acknowledged in the run, {won} stored"
        if won > acked_now + 1:
            return f"{where}: {won} wins stored in the run, only {acked_now} acknowledged"
        statuses = [int(x) for x in str(after.get("theme_status", "")).split("|") if x]
        owed = after.get("theme_unlock_owed", 0)
        for index, threshold in enumerate(self.themes):
            if 0 < threshold <= wins and threshold != self.rate_us:
                if not (index < len(statuses) and statuses[index] >= 1) and owed != index:
                    return f"{where}: {wins} wins passed theme {index} (at {threshold}), which is neither reached nor owed"
        self.after_wins += won > 0
        return None

    def play_and_kill(self, args, env, anywhere):
        """Runs the game and kills it; gives back what it wrote."""
        self.game = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        watchdog = threading.Timer(STUCK_SECONDS, self.game.kill)
        watchdog.start()
        lines = []
        if anywhere:
            time.sleep(self.rng.uniform(*ANYWHERE))
        else:
            for raw in self.game.stdout:
                lines.append(raw)
                if raw == b"Wining\n":
                    break
            time.sleep(self.rng.uniform(*AFTER_WIN))
        self.game.send_signal(signal.SIGKILL)
        lines += self.game.stdout.readlines()
        self.game.wait()
        stuck = not watchdog.is_alive()
        watchdog.cancel()
        if stuck:
            raise Problem(f"the game showed no win in {STUCK_SECONDS} s")
        return b"".join(lines).decode("utf-8", "replace")

    def run(self, kills, env):
        try:
            self.kill_over_and_over(kills, env)
        except Problem as problem:
            self.failure = (f"lane {self.name} (seed {self.seed}): {problem}", "")

    def kill_over_and_over(self, kills, env):
        for kill in range(kills):
            values = saved(self.data) or {}
            if values.get("current_level", 0) >= LAST_LEVEL:
                self.folder += 1
                self.data = os.path.join(self.work, f"{self.name}-data-{self.folder}")
                values = {}
            before = values.get("win_count", 0)
            launch = kill % LAUNCH_EVERY == 0
            script = os.path.join(self.work, f"{self.name}.script")
            with open(script, "w", encoding="utf-8") as f:
                f.write(script_from(values, self.assets, self.unlock_wins, self.rate_us, launch))
            args = [self.crease, "--headless", "--data-dir", self.data, "--script", script]
            if not launch:
                args += ["--scene", "GameplayScene"]
            out = self.play_and_kill(args, env, anywhere=kill % KILL_ANYWHERE == 0)
            rc = self.game.returncode
            if rc != -signal.SIGKILL and rc != 0:
                self.failure = (f"lane {self.name} kill {kill} (seed {self.seed}): the game stopped by itself with {rc}", out)
                return
            problem = self.check(kill, before, out)
            if problem:
                self.failure = (problem, out)
                return
            self.kills += 1


def main(argv):
    if len(argv) < 4:
        fail("usage: kill-during-wins.py CREASE ASSETS WORK_DIR [KILLS]")
    crease, assets, work = argv[1], argv[2], argv[3]
    kills = int(os.environ.get("CREASE_DURABILITY_KILLS") or (argv[4] if len(argv) > 4 else 200))
    seed = int(os.environ.get("CREASE_DURABILITY_SEED") or random.SystemRandom().randrange(1 << 30))
    panels = session.panel_wins(assets)
    with open(os.path.join(assets, "DataManager.json"), encoding="utf-8") as f:
        themes = [t["unlockCondtion"] for t in json.load(f)["themes"]]

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, CREASE_ADS_PROVIDER="none", CREASE_ASSETS=assets)
    started = time.monotonic()
    lanes = [Lane(str(i), work, crease, assets, panels, themes, random.Random(seed + i), seed) for i in range(LANES)]
    threads = [threading.Thread(target=lane.run, args=(kills // LANES + (i < kills % LANES), env)) for i, lane in enumerate(lanes)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for lane in lanes:
        if lane.failure:
            fail(*lane.failure)
    done = sum(lane.kills for lane in lanes)
    if done != kills:
        fail(f"{done} of {kills} kills made")
    print(f"kill-during-wins: {done} kills survived, {sum(l.after_wins for l in lanes)} of them after a stored win of "
          f"their run; {sum(l.folder + 1 for l in lanes)} data folders; seed {seed}; {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
