#!/bin/sh
# How the run plays for each kind of driver: one run per seed (no restart) of up to SECONDS of game time, for
# every bot in every mode, summed up as the median and quartiles of the run's length and score and the
# causes of its wreck.
#   bench/balance.sh                 20 seeds x 300 s, the release build (make release)
#   SEEDS=5 SECONDS_PER_RUN=120 bench/balance.sh
#   OVALON_SIM=/path/ovalon-sim BOTS="idle expert" MODES=Dustara bench/balance.sh
# A run's length is the game time from "Go!" to the wreck (or to the end of the time: "alive").
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
sim=${OVALON_SIM:-$here/build/release/app/ovalon-sim}
seeds=${SEEDS:-20}
seconds=${SECONDS_PER_RUN:-300}
bots=${BOTS:-"idle hold lane:0.2 lane:0.5 lane:0.8 random expert"}
modes=${MODES:-"Ovalon Dustara Mirrex"}
jobs=${JOBS:-$(nproc)}
if [ ! -x "$sim" ]; then
  echo "balance: no $sim (build it with: make release)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per run: mode bot seed length score cause
for mode in $modes; do
  for bot in $bots; do
    seed=1
    while [ "$seed" -le "$seeds" ]; do
      echo "$mode $bot $seed"
      seed=$((seed + 1))
    done
  done
done | xargs -P "$jobs" -n 3 sh -c '
  mode=$1 bot=$2 seed=$3
  out='"$work"'/$mode-$(echo "$bot" | tr ":" "_")-$seed
  "'"$sim"'" --quiet --mode "$mode" --bot "$bot" --seed "$seed" --seconds '"$seconds"' --events "$out.jsonl" > "$out.summary"
  # "Go!" starts the run; the wreck (if any) ends it.
  go=$(grep -m1 "\"text\":\"Go!\"" "$out.jsonl" | sed -n "s/.*\"t\":\([0-9.]*\).*/\1/p")
  end=$(sed -n "s/.*\"seconds\":\([0-9.]*\).*/\1/p" "$out.summary")
  score=$(sed -n "s/.*\"score\":\([0-9]*\).*/\1/p" "$out.summary")
  cause=$(sed -n "s/.*\"wreck\":\"\([a-z_]*\)\".*/\1/p" "$out.summary")
  [ -n "$cause" ] || cause=alive
  [ -n "$go" ] || go=$end
  echo "$mode $bot $seed $(awk -v a="$go" -v b="$end" "BEGIN { printf \"%.1f\", b - a }") $score $cause"
' _ > "$work/runs.txt"

echo "balance: $seeds seeds x $seconds s per bot and mode (run length from \"Go!\", seconds; score)"
printf "%-8s %-9s %20s %22s  %s\n" mode bot "length q1/med/q3" "score q1/med/q3" "wrecks"
# The q-th quartile (0.25, 0.5, 0.75) of the numbers on standard input.
quartile() { sort -n | awk -v p="$1" '{ v[NR] = $1 } END { if (NR) print v[int(p * (NR - 1) + 0.5) + 1] }'; }
for mode in $modes; do
  for bot in $bots; do
    awk -v m="$mode" -v b="$bot" '$1 == m && $2 == b' "$work/runs.txt" > "$work/group.txt"
    [ -s "$work/group.txt" ] || continue
    lengths="" scores=""
    for p in 0.25 0.5 0.75; do
      lengths="$lengths/$(cut -d' ' -f4 "$work/group.txt" | quartile $p)"
      scores="$scores/$(cut -d' ' -f5 "$work/group.txt" | quartile $p)"
    done
    causes=$(cut -d' ' -f6 "$work/group.txt" | sort | uniq -c | awk '{ printf "%s %d  ", $2, $1 }')
    printf "%-8s %-9s %20s %22s  %s\n" "$mode" "$bot" "${lengths#/}" "${scores#/}" "$causes"
  done
done
