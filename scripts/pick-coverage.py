#!/usr/bin/env python3
"""Picks the few campaign inputs that add the most coverage over the seeds.

Reads the control file of a libFuzzer -merge=1 run whose first folder held
the seeds: each input's COV line names the edges it reached first, in the
order the merge ran them (seeds, then the rest, smallest first). Prints the
paths of at most MAX inputs from FOLDER whose own new edges are the most,
leaving out any that add fewer than MIN.
Usage: pick-coverage.py CONTROL_FILE FOLDER MAX [MIN]
"""
import os
import sys


def main():
    control, folder, most = sys.argv[1], sys.argv[2], int(sys.argv[3])
    least = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    lines = open(control, encoding="utf-8", errors="replace").read().split("\n")
    count = int(lines[0])
    files = lines[2:2 + count]
    new_edges = {}
    for line in lines[2 + count:]:
        fields = line.split()
        if len(fields) >= 2 and fields[0] == "COV":
            new_edges[int(fields[1])] = len(fields) - 2
    prefix = os.path.join(folder, "")
    chosen = sorted((i for i in new_edges if files[i].startswith(prefix) and new_edges[i] >= least),
                    key=lambda i: (-new_edges[i], os.path.getsize(files[i])))[:most]
    for i in chosen:
        print(files[i])


if __name__ == "__main__":
    main()
