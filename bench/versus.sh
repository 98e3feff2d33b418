#!/bin/sh
# The whole render beside the floor and GMime, as whole processes in one run:
#   bench/versus.sh BUILD_DIR [WORKDIR]
# For each workload the programs take turns, RUNS (default 5) times each:
# floor_pipeline (read, decode Base64 with a plain loop, write the pictures,
# write the output), the same floor with the output made first as one new
# block (floor+text: the least a plug-in that hands its host a whole new
# text can do), render_pipeline (the render in process), quendrix-host
# render (the plug-in in the stand-in host, output to /dev/null) and
# gmime_pipeline when it was built. Each line gives the medians of elapsed
# time, peak resident set and minor page faults, and the same as ratios to
# the floor and to GMime. WORKLOADS (default big:1 big:2 uu:1 uu:2 wide:1
# wide:2 deep:1 deep:2) lists the NAME:SCALE pairs.
set -eu
build="$1"
bench="$build/bench"
host="$build/quendrix-host"
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
work="${2:-$shm/quendrix-versus}"
runs="${RUNS:-5}"
mkdir -p "$work/out"
results="$work/results"

# Appends "program elapsed peak_kb faults user system" for one whole process.
# GNU time gives elapsed time in hundredths, too coarse for runs of a tenth
# of a second, so the clock is read around it in nanoseconds; the 2 ms or
# so that starting time itself costs is the same for every program.
timed() {
  label="$1"
  shift
  start=$(date +%s%N)
  /usr/bin/time -f "%M %R %U %S" -o "$work/usage" "$@" >/dev/null 2>/dev/null ||
    { echo "$label failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$label $(( (end - start) / 1000 )) $(cat "$work/usage")" |
    awk '{ printf "%s %.6f %s %s %s %s\n", $1, $2 / 1e6, $3, $4, $5, $6 }' >>"$results"
}

echo "medians; cpu = user + system seconds; peak in MB and as a multiple of the mail"
echo "                                                     / floor                  / gmime"
printf '%-6s %-2s %-15s %6s %6s %13s %7s %7s %6s %6s %6s %6s %6s %6s %6s\n' workload x program \
  wall cpu peak faults wall cpu peak faults wall cpu peak faults
for workload in ${WORKLOADS:-big:1 big:2 uu:1 uu:2 wide:1 wide:2 deep:1 deep:2}; do
  name=${workload%:*}
  scale=${workload#*:}
  mail="$work/$name-$scale.eml"
  [ -f "$mail" ] || "$bench/floor_pipeline" gen "$name" "$scale" "$mail"
  : >"$results"
  i=0
  while [ "$i" -lt "$runs" ]; do
    timed floor "$bench/floor_pipeline" run "$mail" "$work/out"
    timed floor+text env FLOOR_NEW_TEXT=1 "$bench/floor_pipeline" run "$mail" "$work/out"
    timed render_pipeline "$bench/render_pipeline" run "$mail" "$work/out"
    timed quendrix-host "$host" render --temp "$work/out/" --close-messages "$mail"
    [ ! -x "$bench/gmime_pipeline" ] || timed gmime "$bench/gmime_pipeline" run "$mail" "$work/out"
    i=$((i + 1))
  done
  size=$(wc -c <"$mail")
  awk -v w="$name" -v x="$scale" -v size="$size" '
    function median(list, n,   a, i, j, t) {
      n = split(list, a, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) {
        t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
      }
      return a[int((n + 1) / 2)]
    }
    { s[$1] = s[$1] " " $2; m[$1] = m[$1] " " $3; f[$1] = f[$1] " " $4; c[$1] = c[$1] " " ($5 + $6)
      if (!($1 in seen)) { seen[$1] = 1; order[++count] = $1 } }
    END {
      for (k in s) { S[k] = median(s[k]); M[k] = median(m[k]); F[k] = median(f[k]); C[k] = median(c[k]) }
      for (i = 1; i <= count; i++) {
        p = order[i]
        ratio = "%6.2f %6.2f %6.2f %6.2f"
        fl = sprintf(ratio, S[p] / S["floor"], C[p] / C["floor"], M[p] / M["floor"], F[p] / F["floor"])
        gm = ("gmime" in S) ? sprintf(ratio, S[p] / S["gmime"], C[p] / C["gmime"], M[p] / M["gmime"],
                                      F[p] / F["gmime"]) : "     -      -      -      -"
        printf "%-6s %-2s %-15s %6.3f %6.3f %5.1f=%5.2fx %7d %s %s\n", w, x, p, S[p], C[p],
               M[p] / 1024, M[p] * 1024 / size, F[p], fl, gm
      }
    }' "$results"
done
rm -rf "$work/out"
[ $# -ge 2 ] || rm -rf "$work"
