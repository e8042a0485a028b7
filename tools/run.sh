#!/usr/bin/env bash
# Installs what is missing, builds the program folder build/bin/ (the
# program, the starting site database, the working folders) and starts
# Corvane there. Extra arguments go to the program. Without a display the
# program says how to start it instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target corvane
exec build/bin/corvane "$@"
