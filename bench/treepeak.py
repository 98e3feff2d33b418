#!/usr/bin/env python3
"""Runs a command and measures it with every process it starts:
    treepeak.py COMMAND...
Prints "wall=S cpu=S peak_kb=K largest_kb=K" on standard error after the
command's own output: elapsed seconds, processor seconds (user and system)
of the command and every descendant it waited for, the largest sum of the
resident sets of the whole process tree seen at once (sampled every 10 ms),
and the peak resident set of its largest single process. Exits with the
command's status."""
import os
import sys
import time


def children_of(root):
    parents = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
            parents[int(name)] = int(fields[1])
        except (OSError, IndexError, ValueError):
            pass
    tree, grew = {root}, True
    while grew:
        grew = False
        for pid, parent in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                grew = True
    return tree


def memory_kb(pid):
    rss = hwm = 0
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    rss = int(line.split()[1])
                elif line.startswith("VmHWM:"):
                    hwm = int(line.split()[1])
    except OSError:
        pass
    return rss, hwm


def main():
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.execvp(sys.argv[1], sys.argv[1:])
    peak = largest = 0
    while True:
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            break
        total = 0
        for member in children_of(pid):
            rss, hwm = memory_kb(member)
            total += rss
            largest = max(largest, hwm)
        peak = max(peak, total)
        time.sleep(0.01)
    wall = time.monotonic() - start
    cpu = usage.ru_utime + usage.ru_stime
    # The largest process's peak is known exactly when it is the command.
    largest = max(largest, usage.ru_maxrss)
    print(f"wall={wall:.3f} cpu={cpu:.3f} peak_kb={max(peak, largest)} largest_kb={largest}",
          file=sys.stderr)
    sys.exit(os.waitstatus_to_exitcode(status))


main()
