#!/bin/sh
# Writes the event logs of a table of headless runs (every mode × several bots × seeds, with and without the
# resume offer) into a folder, one file per run, so that two builds can be compared byte for byte:
#   bench/log_table.sh OUT_DIR                 the release build's logs
#   OVALON_SIM=/path/ovalon-sim bench/log_table.sh OUT_DIR
#   cmp -s or diff -r OLD_DIR NEW_DIR          same bytes: the change kept the game's behaviour
# SECONDS_PER_RUN sets the game time of each run (default 120).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
sim=${OVALON_SIM:-$here/build/release/app/ovalon-sim}
out=${1:?usage: log_table.sh OUT_DIR}
seconds=${SECONDS_PER_RUN:-120}
if [ ! -x "$sim" ]; then
  echo "log_table: no $sim (build it with: make release)" >&2
  exit 1
fi
mkdir -p "$out"
runs=0
for mode in Ovalon Dustara Mirrex; do
  for bot in idle hold lane:0.2 lane:0.5 lane:0.8 random; do
    for seed in 1 2 3; do
      name="$mode-$(echo "$bot" | tr ':' '_')-$seed"
      "$sim" --quiet --mode "$mode" --bot "$bot" --seed "$seed" --seconds "$seconds" --restart \
        --events "$out/$name.jsonl" > "$out/$name.summary"
      runs=$((runs + 1))
    done
  done
  "$sim" --quiet --mode "$mode" --bot lane:0.5 --seed 4 --seconds "$seconds" --resume-once --cash 50000 \
    --events "$out/$mode-resume.jsonl" > "$out/$mode-resume.summary"
  runs=$((runs + 1))
done
echo "log_table: $runs runs of $seconds s in $out"
