#!/bin/sh
# Runs every benchmark program of a build folder, then prints each case's
# throughput next to the memcpy measured in the same program's run:
#   scripts/run-benchmarks.sh build/bench
# A program's baseline is its case whose name starts with "BM_Memcpy".
set -eu
dir="${1:-build/bench}"
results="$dir/bench-results"
mkdir -p "$results"

programs=$(find "$dir/bench" -maxdepth 1 -type f -name '*_bench' -perm -u+x | sort)
if [ -z "$programs" ]; then
  echo "no benchmark programs in $dir/bench (build with: cmake --preset bench)" >&2
  exit 1
fi

for program in $programs; do
  name=$(basename "$program")
  echo "== $name"
  "$program" --benchmark_out="$results/$name.json" --benchmark_out_format=json
done

echo
printf '%-18s %-34s %10s %10s\n' program case GB/s x-memcpy
for program in $programs; do
  name=$(basename "$program")
  # The JSON holds one object per case with "name" before "bytes_per_second".
  awk -v program="$name" '
    /"name":/ { n = $0; sub(/.*"name": *"/, "", n); sub(/".*/, "", n) }
    /"bytes_per_second":/ {
      b = $0; sub(/.*"bytes_per_second": */, "", b); sub(/,.*/, "", b)
      cases[++count] = n; rate[count] = b + 0
      if (n ~ /^BM_Memcpy/ && base == 0) base = b + 0
    }
    END {
      for (i = 1; i <= count; i++) {
        ratio = base > 0 ? sprintf("%.3f", rate[i] / base) : "-"
        printf "%-18s %-34s %10.2f %10s\n", program, cases[i], rate[i] / 1e9, ratio
      }
    }' "$results/$name.json"
done
