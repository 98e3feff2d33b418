#!/bin/sh
# A long libFuzzer campaign that survives its shell and goes on over many
# sittings, outside the repository:
#   scripts/fuzz-campaign.sh start  [NAME...]  (re)start on the harnesses of build/fuzz
#   scripts/fuzz-campaign.sh status [NAME...]  executions so far, cov/ft, findings
#   scripts/fuzz-campaign.sh stop   [NAME...]
#   scripts/fuzz-campaign.sh compare [NAME...]  renders every mail of the campaign
#                                               corpora and checks that only what a
#                                               render may change did
#   scripts/fuzz-campaign.sh merge  NAME OUT [MAX]  at most MAX (25) campaign inputs
#                                               that add the most coverage to fuzz/corpus/NAME
# NAME defaults to "render message". The campaign folder is FUZZ_CAMPAIGN
# (default: fuzz-campaign beside the repository); per harness it holds
#   corpus/    the growing corpus (the repository's seeds are read, never written)
#   crashes/   findings, kept going past by -ignore_crashes
#   logs/      one log per start; every "#N: cov: ... ft: ..." line is libFuzzer's own
#   pid        the process group of the running campaign
# and bin/ keeps a copy of every harness binary started, named after its
# commit, so a rebuild never changes a running campaign. Harnesses run in
# -fork mode (FUZZ_JOBS jobs, default 1) at the lowest priority, with their
# scratch folders in FUZZ_TMPDIR (default /dev/shm/quendrix-fuzz-campaign, a
# memory file system, else the campaign's tmp/). Replay a finding that names
# its scratch path with the same TMPDIR; the path's length is the same
# everywhere.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
campaign="${FUZZ_CAMPAIGN:-$(dirname "$root")/fuzz-campaign}"
build="${FUZZ_BUILD:-$root/build/fuzz}"
command="${1:-status}"
[ $# -gt 0 ] && shift
mail_harnesses="codec charset message template render"

default_tmp() {
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    echo /dev/shm/quendrix-fuzz-campaign
  else
    echo "$campaign/tmp"
  fi
}

running_group() {
  pidfile="$campaign/$1/pid"
  [ -f "$pidfile" ] || return 1
  group=$(cat "$pidfile")
  kill -0 "-$group" 2>/dev/null || return 1
  echo "$group"
}

stop_one() {
  if group=$(running_group "$1"); then
    kill -TERM "-$group" 2>/dev/null || true
    tries=0
    while kill -0 "-$group" 2>/dev/null && [ $tries -lt 30 ]; do
      sleep 1
      tries=$((tries + 1))
    done
    kill -KILL "-$group" 2>/dev/null || true
    echo "$1: stopped process group $group"
  fi
  rm -f "$campaign/$1/pid"
}

start_one() {
  name="$1"
  program="$build/fuzz/${name}_fuzz"
  [ -x "$program" ] || { echo "no $program (build with: cmake --preset fuzz)" >&2; exit 1; }
  stop_one "$name"
  commit=$(git -C "$root" rev-parse --short HEAD)
  [ -z "$(git -C "$root" status --porcelain -- . ':!fuzz/corpus')" ] || commit="$commit-dirty"
  mkdir -p "$campaign/bin" "$campaign/$name/corpus" "$campaign/$name/crashes" "$campaign/$name/logs"
  binary="$campaign/bin/${name}_fuzz-$commit"
  cp "$program" "$binary.new" && mv "$binary.new" "$binary"
  tmp="${FUZZ_TMPDIR:-$(default_tmp)}"
  mkdir -p "$tmp"
  log="$campaign/$name/logs/$(date +%Y%m%d-%H%M%S)-$commit.log"
  set -- -fork="${FUZZ_JOBS:-1}" -ignore_crashes=1 -max_len="${FUZZ_MAX_LEN:-65536}" -timeout=25 \
         -rss_limit_mb=2048 -print_final_stats=1 -print_funcs=0 -artifact_prefix="$campaign/$name/crashes/"
  if [ -f "$root/fuzz/$name.dict" ]; then
    set -- "$@" -dict="$root/fuzz/$name.dict"
  elif echo " $mail_harnesses " | grep -q " $name "; then
    set -- "$@" -dict="$root/fuzz/mime.dict"
  fi
  echo "$binary $* $campaign/$name/corpus $root/fuzz/corpus/$name" >"$log"
  # Its own session, so it outlives this shell and stops as one group; the
  # session's first shell writes the group's number. A new session is a new
  # scheduler autogroup, which competes with every other one as an equal
  # whatever its processes' nice: the group itself is made the lowest too,
  # or three campaigns take three quarters of the machine from a build.
  pidfile="$campaign/$name/pid"
  rm -f "$pidfile"
  TMPDIR="$tmp" setsid sh -c \
    'echo $$ >"$0"; echo 19 2>/dev/null >/proc/self/autogroup; exec nohup nice -n 19 "$@"' "$pidfile" \
    "$binary" "$@" "$campaign/$name/corpus" "$root/fuzz/corpus/$name" >>"$log" 2>&1 </dev/null &
  tries=0
  while [ ! -s "$pidfile" ] && [ $tries -lt 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  echo "$name: started $binary as process group $(cat "$pidfile"), log $log"
}

# Executions add up over the logs of every start: each log's last "#N:".
status_one() {
  name="$1"
  dir="$campaign/$name"
  [ -d "$dir/logs" ] || { echo "$name: no campaign in $dir"; return; }
  total=0
  last=""
  for log in "$dir"/logs/*.log; do
    [ -f "$log" ] || continue
    line=$(grep -a -E '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)
    [ -n "$line" ] || continue
    runs=$(echo "$line" | sed 's/^#\([0-9]*\):.*/\1/')
    total=$((total + runs))
    last="$line"
  done
  crashes=$(find "$dir/crashes" -type f 2>/dev/null | wc -l)
  corpus=$(find "$dir/corpus" -type f 2>/dev/null | wc -l)
  state="stopped"
  if group=$(running_group "$name"); then state="running as process group $group"; fi
  echo "$name: $total executions in all, $corpus corpus files, $crashes crash files; $state"
  [ -z "$last" ] || echo "  last: $last"
}

names="$*"
[ -n "$names" ] || names="render message"
case "$command" in
  start) for name in $names; do start_one "$name"; done ;;
  stop) for name in $names; do stop_one "$name"; done ;;
  status) for name in $names; do status_one "$name"; done ;;
  compare)
    # A harness cannot tell what a render may change in a mail; the byte
    # comparison can, so it renders every mail of these campaign corpora too.
    set --
    for name in $names; do set -- "$@" --folder "$campaign/$name/corpus"; done
    nice -n 10 python3 "$root/tests/differential/byte_compare_test.py" \
      --host "$build/quendrix-host" --mails 0 "$@"
    ;;
  merge)
    name="$1"
    out="$2"
    most="${3:-25}"
    program="$build/fuzz/${name}_fuzz"
    work="$out.work"
    rm -rf "$work"
    mkdir -p "$out" "$work/seeds" "$work/with-picked"
    cp "$root/fuzz/corpus/$name"/* "$work/seeds"/
    tmp="${FUZZ_TMPDIR:-$(default_tmp)}"
    mkdir -p "$tmp"
    # What an input breaks lands in the work folder, not where this runs.
    merge() {
      TMPDIR="$tmp" nice -n 19 "$program" -merge=1 -artifact_prefix="$work/" \
        -max_len="${FUZZ_MAX_LEN:-65536}" -timeout=25 -rss_limit_mb=2048 "$@"
    }
    edges() { sed -n 's/.* \([0-9]*\) new coverage edges.*/\1/p' "$1" | tail -n 1; }
    merge -merge_control_file="$work/control" "$work/seeds" "$campaign/$name/corpus" \
      >"$work/merge.log" 2>&1
    python3 "$root/scripts/pick-coverage.py" "$work/control" "$campaign/$name/corpus" "$most" 2 |
      while read -r file; do cp "$file" "$out/"; done
    # What the picked inputs leave to the rest of the campaign corpus.
    cp "$root/fuzz/corpus/$name"/* "$work/with-picked"/
    find "$out" -type f -exec cp {} "$work/with-picked"/ \;
    merge "$work/with-picked" "$campaign/$name/corpus" >"$work/check.log" 2>&1
    all=$(edges "$work/merge.log")
    left=$(edges "$work/check.log")
    echo "$name: the campaign corpus adds ${all:-?} edges over the seeds;" \
         "the $(ls "$out" | wc -l) inputs in $out add $(( ${all:-0} - ${left:-0} )) of them" \
         "(logs in $work)"
    ;;
  *)
    echo "usage: $0 start|status|stop|compare [NAME...] | merge NAME OUT [MAX]" >&2
    exit 2
    ;;
esac
