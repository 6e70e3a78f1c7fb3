#!/bin/sh
# The soak: half an hour of game time in each mode (`ovalon-sim --seconds 1800 --bot lane:0.5`, a new run
# after every wreck, as a player pressing "Race" again), with the wall time it took (x real time), the
# peak memory after the first minute of game time, after ten minutes and at the end (flat when nothing grows
# run after run),
# the runs played, and the engine log's errors and the event log's lines. Uses the release build unless
# OVALON_SIM names another binary; the logs stay in $SOAK_DIR (default: a temporary folder).
#   bench/soak.sh [seconds] [extra ovalon-sim arguments]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
sim=${OVALON_SIM:-$here/build/release/app/ovalon-sim}
if [ ! -x "$sim" ]; then
  echo "soak: no $sim (build it with: make release)" >&2
  exit 1
fi
seconds=${1:-1800}
[ $# -gt 0 ] && shift
dir=${SOAK_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/ovalon-soak-XXXXXX")}
mkdir -p "$dir"
status=0
for mode in Ovalon Dustara Mirrex; do
  events="$dir/$mode.jsonl"
  errors="$dir/$mode.stderr"
  start=$(date +%s.%N)
  summary=$("$sim" --seconds "$seconds" --bot lane:0.5 --restart --seed 1 --mode "$mode" --memory \
    --events "$events" "$@" 2>"$errors") || status=1
  end=$(date +%s.%N)
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  simulated=$(echo "$summary" | sed -n 's/.*"seconds":\([0-9.]*\).*/\1/p')
  runs=$(echo "$summary" | sed -n 's/.*"runs":\([0-9]*\).*/\1/p')
  minute=$(sed -n 's/.*memory at 60 s: peak \([0-9]* kB\).*/\1/p' "$errors")
  tenth=$(sed -n 's/.*memory at 600 s: peak \([0-9]* kB\).*/\1/p' "$errors")
  final=$(sed -n 's/.*memory at end: peak \([0-9]* kB\).*/\1/p' "$errors")
  failures=$(grep -ci "error" "$errors" || true)
  kinds=$(grep -i "error" "$errors" | sort | uniq -c | sort -rn | head -3 | sed 's/^ */      /')
  lines=$(wc -l <"$events")
  wrecks=$(grep -c '"type":"wreck"' "$events" || true)
  awk -v m="$mode" -v s="$simulated" -v w="$wall" -v r="$runs" -v a="$minute" -v t="$tenth" -v b="$final" -v e="$failures" \
    -v l="$lines" -v k="$wrecks" 'BEGIN {
      printf "soak %-7s %s s game time in %s s wall: %.0fx real time; %s runs (%s wrecks); peak memory %s at 60 s, %s at 600 s, %s at the end; %s error lines in the engine log; %s event lines\n",
        m, s, w, (w > 0 ? s / w : 0), r, k, a, t, b, e, l }'
  [ -n "$kinds" ] && echo "$kinds"
done
echo "soak: logs in $dir"
exit $status
