#!/usr/bin/env bash
# Installs what is missing, builds, and starts Corvane on the starting site
# database of the build's output folder. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target corvane
exec build/bin/corvane "$@"
