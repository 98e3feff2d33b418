#!/bin/sh
# The render's speed and memory goals, each figure a ratio of two
# measurements taken in this run:
#   bench/goals.sh BUILD_DIR [WORKDIR]
# BUILD_DIR is a bench build (cmake --preset bench): its quendrix-host is the
# render measured, beside its floor_pipeline and gmime_pipeline.
# - big (8 Base64 pictures, 33 MB) and wide (5,100 parts): RUNS (default 11)
#   rounds of floor+text, quendrix-host render and GMime taken by turns;
#   medians of elapsed time and of peak resident set. The floor's buffers are
#   on large pages where the system has them, as the render's are.
# - wide's instructions (callgrind, free of noise) against the same mail
#   rendered by the build from before the East Asian charsets landed: made
#   from git in WORKDIR (BASELINE_REV, default the parent of the commit
#   "East Asian charsets in velchar"), or BASELINE_BUILD when given. Skipped
#   without git history or valgrind.
# - linear: the work of x2 and x4 against 2 and 4 times that of x1, in
#   instructions and in peak resident set, for each workload of LINEAR
#   (default big uu wide deep; empty: none). The work is what the mail adds to a render
#   of a small mail (the many workload): the process's own start and its
#   program's pages do not grow with the mail. What does not grow with the
#   number of pictures shows as a figure below 1: uu's peak comes while it
#   decodes its last picture, and the one picture's buffer (3 MB) is the
#   same at every scale.
# Each line gives the figure, the goal and whether it is met. The exit
# status is 0 either way; GOALS_STRICT=1 makes a missed goal exit 1.
set -eu
build=$(cd "$1" && pwd)
bench="$build/bench"
host="$build/quendrix-host"
root=$(cd "$(dirname "$0")/.." && pwd)
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
work="${2:-$shm/quendrix-goals}"
runs="${RUNS:-11}"
mkdir -p "$work/out"
missed=0

mail_of() {  # NAME SCALE: the generated mail's path, made once
  mail="$work/$1-$2.eml"
  [ -f "$mail" ] || "$bench/floor_pipeline" gen "$1" "$2" "$mail"
  echo "$mail"
}

render() {  # HOST MAIL: one render, its output thrown away
  "$1" render --temp "$work/out/" --close-messages "$2" >/dev/null 2>"$work/render.err" || {
    echo "render failed: $1 $2" >&2
    cat "$work/render.err" >&2
    exit 1
  }
}

# Appends "label elapsed_seconds peak_kb" for one whole process. The clock
# is read around GNU time in nanoseconds: its own figure is in hundredths.
timed() {
  label="$1"
  shift
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/usage" "$@" >/dev/null 2>/dev/null ||
    { echo "$label failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$label $(( (end - start) / 1000 )) $(cat "$work/usage")" >>"$work/times"
}

median() {  # LABEL FIELD: the median of that field of the label's lines
  awk -v l="$1" -v f="$2" '$1 == l { print $f }' "$work/times" | sort -g |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Prints one goal: its name, the figure, the goal as text, met or not.
# KIND is min (figure >= limit), max (figure <= limit) or near (within
# limit of 1).
report() {  # NAME FIGURE KIND LIMIT
  met=$(awk -v x="$2" -v k="$3" -v l="$4" 'BEGIN {
    if (k == "min") ok = x >= l; else if (k == "max") ok = x <= l
    else ok = x >= 1 - l && x <= 1 + l
    print ok ? "met" : "MISSED" }')
  case "$3" in
    min) goal=">= $4" ;;
    max) goal="<= $4" ;;
    *) goal="1 +- $4" ;;
  esac
  printf '%-46s %8s  %-10s %s\n' "$1" "$2" "$goal" "$met"
  [ "$met" = met ] || missed=$((missed + 1))
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# Prints a figure that explains a goal's and is no goal itself.
note() {  # NAME FIGURE
  printf '%-46s %8s  %s\n' "$1" "$2" "(what it is made of)"
}

instructions() {  # HOST MAIL: callgrind's count of instructions of one render
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" --log-file="$work/vg.log" \
    "$1" render --temp "$work/out/" --close-messages "$2" >/dev/null 2>&1 ||
    { echo "callgrind failed: $1 $2" >&2; cat "$work/vg.log" >&2; exit 1; }
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/vg.log"
}

peak_kb() {  # HOST MAIL: the median peak resident set of three renders
  : >"$work/times"
  for i in 1 2 3; do timed peak "$1" render --temp "$work/out/" --close-messages "$2"; done
  median peak 3
}

# The build from before the East Asian charsets, made from git once.
baseline_host() {
  if [ -n "${BASELINE_BUILD:-}" ]; then
    echo "$BASELINE_BUILD/quendrix-host"
    return
  fi
  rev="${BASELINE_REV:-}"
  if [ -z "$rev" ]; then
    landed=$(git -C "$root" log --format=%H --grep='^East Asian charsets in velchar' 2>/dev/null |
      tail -1)
    [ -n "$landed" ] && rev="$landed^"
  fi
  [ -n "$rev" ] && git -C "$root" rev-parse -q --verify "$rev^{commit}" >/dev/null 2>&1 || return 0
  dir="$work/baseline-$(git -C "$root" rev-parse --short "$rev")"
  if [ ! -x "$dir/build/quendrix-host" ]; then
    rm -rf "$dir" && mkdir -p "$dir/src"
    git -C "$root" archive "$rev" | tar -x -C "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DQUENDRIX_TESTS=OFF \
      >"$dir/build.log" 2>&1 &&
      cmake --build "$dir/build" -j "${JOBS:-4}" --target quendrix-host quendrix \
        >>"$dir/build.log" 2>&1 || { echo "the baseline did not build: $dir/build.log" >&2; return 0; }
  fi
  echo "$dir/build/quendrix-host"
}

echo "each figure is a ratio of two measurements of this run"
printf '%-46s %8s  %-10s %s\n' goal figure limit ""
for name in big wide; do
  mail=$(mail_of "$name" 1)
  size_kb=$(( $(wc -c <"$mail") / 1024 ))
  : >"$work/times"
  i=0
  while [ "$i" -lt "$runs" ]; do
    timed floor+text env FLOOR_NEW_TEXT=1 "$bench/floor_pipeline" run "$mail" "$work/out"
    timed render "$host" render --temp "$work/out/" --close-messages "$mail"
    [ ! -x "$bench/gmime_pipeline" ] || timed gmime "$bench/gmime_pipeline" run "$mail" "$work/out"
    i=$((i + 1))
  done
  wall=$(median render 2)
  if [ -x "$bench/gmime_pipeline" ]; then
    [ "$name" = big ] && want=2.5 || want=2
    report "$name: speed / GMime's" "$(ratio "$(median gmime 2)" "$wall")" min "$want"
  fi
  if [ "$name" = big ]; then
    report "big: wall time / floor+text's" "$(ratio "$wall" "$(median floor+text 2)")" max 1.15
    peak=$(median render 3)
    report "big: peak memory / mail" "$(ratio "$peak" "$size_kb")" max 2.1
    # The host's source block is freed after BKA_SetSource, which takes the
    # whole new text: both are alive at once. Beyond them the peak holds the
    # process's own pages (the program, its libraries), which a small mail's
    # render has too.
    new_kb=$(( $("$host" render --temp "$work/out/" --close-messages "$mail" 2>/dev/null | wc -c) / 1024 ))
    idle=$(peak_kb "$host" "$(mail_of many 1)")
    note "big: (source + new text) / mail" "$(ratio "$((size_kb + new_kb))" "$size_kb")"
    note "big: (peak - a small mail's peak) / mail" "$(ratio "$((peak - idle))" "$size_kb")"
  fi
done

if command -v valgrind >/dev/null; then
  old=$(baseline_host)
  mail=$(mail_of wide 1)
  if [ -n "$old" ] && [ -x "$old" ]; then
    report "wide: instructions / before East Asian" \
      "$(ratio "$(instructions "$host" "$mail")" "$(instructions "$old" "$mail")")" max 1.0
  else
    echo "wide: instructions / before East Asian: skipped (no baseline build)"
  fi
  linear="${LINEAR-big uu wide deep}"
  if [ -n "$linear" ]; then
    idle=$(instructions "$host" "$(mail_of many 1)")
    idle_peak=$(peak_kb "$host" "$(mail_of many 1)")
  fi
  for name in $linear; do
    one=$(( $(instructions "$host" "$(mail_of "$name" 1)") - idle ))
    one_peak=$(( $(peak_kb "$host" "$(mail_of "$name" 1)") - idle_peak ))
    for scale in 2 4; do
      mail=$(mail_of "$name" "$scale")
      report "$name x$scale: instructions / $scale x1's" \
        "$(ratio "$(( $(instructions "$host" "$mail") - idle ))" "$((scale * one))")" near 0.05
      report "$name x$scale: peak memory / $scale x1's" \
        "$(ratio "$(( $(peak_kb "$host" "$mail") - idle_peak ))" "$((scale * one_peak))")" near 0.05
      rm -f "$mail"
    done
  done
else
  echo "instructions: skipped (no valgrind)"
fi

echo "$missed goals missed"
rm -rf "$work/out"
[ $# -ge 2 ] || rm -rf "$work"
[ "$missed" -eq 0 ] || [ "${GOALS_STRICT:-0}" != 1 ]
