#!/bin/sh
# How much faster than real time a headless run goes: `ovalon-sim --seconds 300` (game time) against the
# wall time it takes. Uses the release build (make release) unless OVALON_SIM names another binary.
#   bench/sim_speed.sh [extra ovalon-sim arguments]
# The lane bot keeps the car driving and --restart starts a new run after a wreck, so all 300 s are a run
# being played.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
sim=${OVALON_SIM:-$here/build/release/app/ovalon-sim}
if [ ! -x "$sim" ]; then
  echo "sim_speed: no $sim (build it with: make release)" >&2
  exit 1
fi
seconds=300
repeats=${REPEATS:-3}
best=""
i=0
while [ "$i" -lt "$repeats" ]; do
  start=$(date +%s.%N)
  summary=$("$sim" --quiet --seconds "$seconds" --bot lane:0.5 --restart --seed 1 "$@")
  end=$(date +%s.%N)
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  echo "run $((i + 1)): wall ${wall} s  $summary"
  if [ -z "$best" ] || awk -v w="$wall" -v b="$best" 'BEGIN { exit !(w < b) }'; then best=$wall; fi
  i=$((i + 1))
done
simulated=$(echo "$summary" | sed -n 's/.*"seconds":\([0-9.]*\).*/\1/p')
awk -v s="$simulated" -v w="$best" -v n="$repeats" \
  'BEGIN { printf "sim_speed: %s s of game time in %.3f s wall (best of %d): %.0fx real time\n", s, w, n, s / w }'
