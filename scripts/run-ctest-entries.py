#!/usr/bin/env python3
"""Runs every ctest entry of a preset on its own, in a process group of its
own, and stops an entry that hangs: one whose processes use no processor
time for --stall seconds (a deadlock), or more than its processor budget (a
loop), or that outlives --wall seconds. A stopped entry's group is killed,
then every wine process of the prefix (`wineserver -k`), and the entry is
named as hung. Whatever an entry leaves in the prefix's temporary folder is
removed after it, and named when the entry passed all the same.

    scripts/run-ctest-entries.py PRESET    (run inside scripts/with-wine.sh)

Limits are in processor seconds, so that a loaded machine, which only makes
an entry slower, does not make it hang.
"""
import argparse
import glob
import os
import re
import signal
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")
# Processor seconds an entry may use. Through qemu the host suite used 207,
# every other entry 2 to 8 (a native run needs far less).
CPU_BUDGET = {"host": 800}
DEFAULT_CPU_BUDGET = 120


def say(text):
    print(f"run-ctest-entries.py: {text}", file=sys.stderr, flush=True)


def entry_names(preset):
    listing = subprocess.run(["ctest", "--preset", preset, "-N"], capture_output=True, text=True,
                             check=True).stdout
    return re.findall(r"^\s*Test\s+#\d+: (\S+)$", listing, re.MULTILINE)


def group_ticks(group, seen):
    """Processor ticks used so far by the processes of the group but its
    leader (ctest, which only waits); `seen` keeps the last count of each,
    so processes that ended still count."""
    for stat in glob.glob("/proc/[0-9]*/stat"):
        if stat == f"/proc/{group}/stat":
            continue
        try:
            with open(stat) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if int(fields[2]) == group:  # pgrp
            seen[stat] = int(fields[11]) + int(fields[12])  # utime + stime
    return sum(seen.values())


def temp_folders():
    prefix = os.environ["WINEPREFIX"]
    return [path for pattern in ("drive_c/users/*/Temp", "drive_c/users/*/AppData/Local/Temp")
            for path in glob.glob(os.path.join(prefix, pattern))]


def temp_contents():
    return {os.path.join(folder, name) for folder in temp_folders() for name in os.listdir(folder)}


def remove(path):
    subprocess.run(["rm", "-rf", "--", path], check=False)


def stop_wine():
    """Ends every wine process of the prefix and starts a new wineserver."""
    wineserver = subprocess.run(["sh", "-c", "command -v wineserver || echo /usr/lib/wine/wineserver64"],
                                capture_output=True, text=True).stdout.strip()
    subprocess.run([wineserver, "-k"], stderr=subprocess.DEVNULL, check=False)
    subprocess.run(["timeout", "30", wineserver, "-w"], stderr=subprocess.DEVNULL, check=False)
    subprocess.run([wineserver, "-p"], stderr=subprocess.DEVNULL, check=False)


def run_entry(preset, name, log, stall, wall):
    """Runs one entry; returns (status, why it was stopped or None, seconds, processor seconds)."""
    budget = CPU_BUDGET.get(name, DEFAULT_CPU_BUDGET)
    with open(log, "w") as out:
        entry = subprocess.Popen(["ctest", "--preset", preset, "-R", f"^{name}$",
                                  "--timeout", str(wall)], stdout=out,
                                 stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                 start_new_session=True)
    started = time.monotonic()
    seen = {}
    used = 0
    last_progress = started
    why = None
    while entry.poll() is None:
        time.sleep(2)
        now = time.monotonic()
        ticks = group_ticks(entry.pid, seen)
        if ticks != used:
            used = ticks
            last_progress = now
        if now - last_progress >= stall:
            why = f"no processor time used for {stall} s"
        elif used / TICKS > budget:
            why = f"more than its {budget} processor seconds used"
        elif now - started > wall:
            why = f"still running after {wall} s"
        if why:
            for sig, grace in ((signal.SIGTERM, 10), (signal.SIGKILL, 0)):
                try:
                    os.killpg(entry.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    entry.wait(grace)
                except subprocess.TimeoutExpired:
                    pass
            entry.wait()
            stop_wine()
            break
    # ctest's own limit (the preset's timeout) ends an entry as hung too.
    text = open(log, errors="replace").read()
    if why is None and "***Timeout" in text:
        why = "stopped by ctest's own time limit"
        stop_wine()
    return entry.returncode, why, time.monotonic() - started, used / TICKS


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("preset")
    parser.add_argument("--stall", type=int, default=int(os.environ.get("QUENDRIX_STALL", 180)))
    parser.add_argument("--wall", type=int, default=int(os.environ.get("QUENDRIX_WALL", 3600)))
    args = parser.parse_args()
    logs = os.path.join("build", args.preset, "Testing", "entries")
    os.makedirs(logs, exist_ok=True)
    names = entry_names(args.preset)
    failed, hung = [], []
    for number, name in enumerate(names, 1):
        before = temp_contents()
        log = os.path.join(logs, f"{name}.log")
        status, why, seconds, cpu = run_entry(args.preset, name, log, args.stall, args.wall)
        text = open(log, errors="replace").read()
        # ctest's line for the entry, and the entry's output when it failed.
        shown = re.search(r"^\s*1/1 Test\s+#\d+: (.*?)(?=^\d+% tests passed|\Z)", text,
                          re.MULTILINE | re.DOTALL)
        result = shown.group(1).rstrip() if shown else text.rstrip()
        if why:
            hung.append(name)
            result = f"{name} ***Hung ({why}) after {seconds:.0f} s\n" + \
                (result.split("\n", 1)[1] if "\n" in result else "")
        elif status != 0:
            failed.append(name)
        print(f"{number:2d}/{len(names)} {result.rstrip()}   [processor {cpu:.0f} s]", flush=True)
        if why:
            say(f"{name} hung: {why}; it was stopped after {seconds:.0f} s, "
                "with every wine process it left")
        left = sorted(temp_contents() - before)
        if left and not why and status == 0:
            say(f"{name} left in the temporary folder (now removed): {' '.join(left)}")
        for path in left:
            remove(path)
    if failed:
        say("failed: " + " ".join(failed))
    if hung:
        say("hung: " + " ".join(hung))
    if failed or hung:
        return 1
    say(f"all {len(names)} entries passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
