#!/usr/bin/env python3
"""The data folder holds the device id and the player's progress: after a run of the game under a
permissive umask, on a folder an older version left readable by all, the folder must be 0700 and
every file in it 0600.

    private-data-folder.py CREASE ASSETS WORK_DIR
"""
import os
import shutil
import stat
import subprocess
import sys


def main(argv):
    crease, assets, work = argv[1], argv[2], argv[3]
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    os.makedirs(data)
    os.chmod(data, 0o775)
    old = os.path.join(data, "events.jsonl")
    with open(old, "w", encoding="utf-8") as f:
        f.write("")
    os.chmod(old, 0o664)
    script = os.path.join(work, "win.script")
    with open(script, "w", encoding="utf-8") as f:
        f.write("wait 3\ntap 0.1 0\nwait 2.6\n")
    # A folder the game makes itself, below one that does not exist yet.
    fresh = os.path.join(work, "new", "crease")
    os.umask(0o002)
    for folder in (data, fresh):
        run = subprocess.run([crease, "--headless", "--data-dir", folder, "--script", script],
                             env=dict(os.environ, CREASE_ASSETS=assets), capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"private-data-folder: the run failed with {run.returncode}:\n{run.stdout}{run.stderr}")
        modes = {".": stat.S_IMODE(os.stat(folder).st_mode)}
        for name in os.listdir(folder):
            modes[name] = stat.S_IMODE(os.lstat(os.path.join(folder, name)).st_mode)
        if "prefs.db" not in modes or "events.jsonl" not in modes:
            sys.exit(f"private-data-folder: the run did not keep its files: {sorted(modes)}")
        wrong = {name: oct(mode) for name, mode in modes.items() if mode != (0o700 if name == "." else 0o600)}
        if wrong:
            sys.exit(f"private-data-folder: {folder} is readable by others: {wrong}")
        print(f"private-data-folder: {folder}: {', '.join(f'{n} {oct(m)}' for n, m in sorted(modes.items()))}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
