#!/usr/bin/env bash
# The long kill campaign of the receive road: the program is killed at every
# kill point and at random moments over many rounds and many messages, with a
# new random seed for each campaign, until it has stored everything; a second
# campaign does so while the database's disk (a small tmpfs, which needs the
# right to mount: root) fills and empties under it. The ctest version
# (KillCampaign.*) runs one short round of each.
#
#   bash tools/kill-campaign.sh [campaigns]     # default 5
#
# Size: CORVANE_KILL_MESSAGES (default 300), CORVANE_KILL_ROUNDS (default 4),
# CORVANE_KILL_RANDOM (random kills per round, default 20). A failing
# campaign prints its seed; CORVANE_KILL_SEED=<seed> repeats it.
set -euo pipefail
cd "$(dirname "$0")/.."
campaigns=${1:-5}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j4 --target decoding_tests decoding_e2e_runner
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export CORVANE_KILL_MESSAGES=${CORVANE_KILL_MESSAGES:-300}
export CORVANE_KILL_ROUNDS=${CORVANE_KILL_ROUNDS:-4}
export CORVANE_KILL_RANDOM=${CORVANE_KILL_RANDOM:-20}
for i in $(seq 1 "$campaigns"); do
  seed=${CORVANE_KILL_SEED:-$RANDOM$RANDOM}
  echo "== campaign $i of $campaigns, seed $seed"
  CORVANE_KILL_SEED=$seed build/tests/decoding_tests --gtest_filter='KillCampaign.*'
done
