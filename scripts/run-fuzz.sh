#!/bin/sh
# Runs every libFuzzer harness of a build folder for FUZZ_TIME seconds each,
# one after the other, at the lowest priority:
#   FUZZ_TIME=600 scripts/run-fuzz.sh build/fuzz [NAME...]
# Seeds come from fuzz/corpus/<name>/ and are never written to: new inputs and
# crashes go to the scratch folder FUZZ_OUT (default <build>/fuzz-out/<name>/).
# A harness uses fuzz/<name>.dict when there is one, else fuzz/mime.dict when
# it reads mail. Inputs grow to FUZZ_MAX_LEN bytes (default 65536), so one big
# seed does not slow every run down. The exit status is non-zero when any
# harness found a crash.
set -eu
dir="${1:-build/fuzz}"
[ $# -gt 0 ] && shift
time="${FUZZ_TIME:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${FUZZ_OUT:-$dir/fuzz-out}"
mail_harnesses="codec charset message template render"

names="$*"
if [ -z "$names" ]; then
  names=$(find "$dir/fuzz" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x |
          sed 's|.*/||; s|_fuzz$||' | sort)
fi
if [ -z "$names" ]; then
  echo "no fuzz harnesses in $dir/fuzz (build with: cmake --preset fuzz)" >&2
  exit 1
fi

failed=""
summary=""
for name in $names; do
  program="$dir/fuzz/${name}_fuzz"
  work="$out/$name"
  mkdir -p "$work/corpus" "$work/crashes"
  set -- -max_total_time="$time" -max_len="${FUZZ_MAX_LEN:-65536}" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
         -artifact_prefix="$work/crashes/"
  if [ -f "$root/fuzz/$name.dict" ]; then
    set -- "$@" -dict="$root/fuzz/$name.dict"
  elif echo " $mail_harnesses " | grep -q " $name "; then
    set -- "$@" -dict="$root/fuzz/mime.dict"
  fi
  echo "== $name: ${time}s"
  status=0
  nice -n 19 "$program" "$@" "$work/corpus" "$root/fuzz/corpus/$name" \
    >"$work/log.txt" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt" | tail -n 1)
  crashes=$(find "$work/crashes" -type f | wc -l)
  summary="$summary$(printf '%-10s %12s runs %4s crash files  %s' "$name" "${runs:-?}" "$crashes" "$work")
"
  if [ "$status" != 0 ]; then
    failed="$failed $name"
    tail -n 40 "$work/log.txt"
  fi
done

echo
printf '%s' "$summary"
if [ -n "$failed" ]; then
  echo "findings in:$failed (inputs in their crashes/ folders)" >&2
  exit 1
fi
