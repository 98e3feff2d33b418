#!/bin/sh
# Renders the same mails with two builds and says where they differ:
#   bench/compare-renders.sh OLD_BUILD NEW_BUILD [MAIL...]
# Without MAILs: every sample, the message fuzz corpus, and the generated
# workloads (big, uu, wide, deep, many at scale 1, made by NEW_BUILD's
# floor_pipeline when it is there). Each mail is rendered by each build's
# quendrix-host into a temporary folder of its own; the exit status, the
# messages, the rendered source and every picture file must match. Generated
# boundaries (clock and random number) are masked. Exit 1 on any difference.
set -eu
old="$1"
new="$2"
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  set -- "$root"/samples/*.eml "$root"/fuzz/corpus/message/*
  if [ -x "$new/bench/floor_pipeline" ]; then
    for name in big uu wide deep many; do
      "$new/bench/floor_pipeline" gen "$name" 1 "$work/$name.eml"
      set -- "$@" "$work/$name.eml"
    done
  fi
fi

# Both builds render in the same place, so that the pictures' paths in the
# HTML match; what one made is then moved aside.
render() {  # build mail result_dir
  run="$work/run"
  mkdir -p "$run/temp"
  status=0
  "$1/quendrix-host" render --temp "$run/temp/" --close-messages --out "$run/out.eml" "$2" \
    >"$run/stdout" 2>"$run/stderr" || status=$?
  echo "$status" >"$run/status"
  [ ! -f "$run/out.eml" ] ||
    sed -E 's/[0-9A-F]{8}_[0-9A-F]{8}_Veltran_boundary/BOUNDARY/g' "$run/out.eml" >"$run/masked"
  rm -f "$run/out.eml"
  mv "$run" "$3"
}

count=0
failed=0
for mail in "$@"; do
  count=$((count + 1))
  render "$old" "$mail" "$work/old"
  render "$new" "$mail" "$work/new"
  if ! diff -r "$work/old" "$work/new" >"$work/diff" 2>&1; then
    echo "DIFFERS: $mail" >&2
    head -20 "$work/diff" >&2
    failed=$((failed + 1))
  fi
  rm -rf "$work/old" "$work/new"
done
echo "$count mails, $failed differ"
[ "$failed" -eq 0 ]
