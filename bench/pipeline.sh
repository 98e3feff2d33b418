#!/bin/sh
# The whole pipeline on generated mails, one process per measurement:
#   bench/pipeline.sh PROGRAM [WORKDIR]
# PROGRAM is a built mime_pipeline (the MIME model's road of a mail),
# render_pipeline (the whole render) or gmime_pipeline (GMime, the
# yardstick). For each workload it prints the median of three runs: the
# pipeline's seconds (elapsed, and processor time), MB/s, cost per mail and
# peak memory as a multiple of the mail, and the baseline (reading the file
# and copying it) from the same run. Workloads at scale 2 show whether the
# cost is linear. MANY (default 20000) is how often the many workload runs
# in one process; WORKLOADS (default all) lists the NAME:SCALE pairs to run.
# A PROGRAM that times boundaries (render_pipeline boundary) also gets that
# line. The generated mails are kept in WORKDIR when one is given, else
# removed at the end.
set -eu
program="$1"
# Memory-backed when there is one, so that writing pictures measures no disk.
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
work="${2:-$shm/quendrix-pipeline}"
mkdir -p "$work/out"

# median of three "seconds=S peak_x_mail=P mail_bytes=B" lines: field $1
median() { sort -t= -k2 -g | sed -n 2p; }

measure() {  # measure NAME SCALE REPEAT
  mail="$work/$1-$2.eml"
  [ -f "$mail" ] || "$program" gen "$1" "$2" "$mail"
  base=$(for i in 1 2 3; do "$program" copy "$mail" "$3"; done | median)
  run=$(for i in 1 2 3; do "$program" run "$mail" "$work/out" "$3"; done | median)
  echo "$1 $2 $3 $run $base" | awk '{
    split($4, s, "="); split($5, p, "="); split($6, b, "="); split($7, c, "="); split($8, bs, "=")
    mb = b[2] * $3 / 1e6
    printf "%-5s x%-2s %7.1f MB %7.3f s %7.3f s %7.1f MB/s %9.3f ms %7.2f x %7.1f MB %7.3f s %5.1f x\n",
           $1, $2, b[2] / 1e6, s[2], c[2], mb / s[2], s[2] * 1000 / $3, p[2], p[2] * b[2] / 1e6,
           bs[2], s[2] / bs[2]
  }'
}

echo "$(basename "$program")"
echo "                                                                  peak memory     baseline: read + copy"
echo "workload     mail size  pipeline  its cpu  throughput   per mail   x mail      MB     time  pipeline/it"
for workload in ${WORKLOADS:-big:1 big:2 uu:1 uu:2 wide:1 wide:2 deep:1 deep:2 many:1}; do
  name=${workload%:*}
  scale=${workload#*:}
  repeat=1
  [ "$name" != many ] || repeat=${MANY:-20000}
  measure "$name" "$scale" "$repeat"
done
if boundaries=$("$program" boundary 1000 2>/dev/null); then
  echo "$boundaries" | awk '{
    split($3, m, "=")
    printf "GenerateBoundary: %s ms per call; a render makes one (%.1f ms) when the\n", m[2], m[2]
    printf "root is multipart/mixed, else two (%.1f ms)\n", 2 * m[2]
  }'
fi
if [ $# -ge 2 ]; then rm -rf "$work/out"; else rm -rf "$work"; fi
