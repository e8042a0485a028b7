#!/usr/bin/env bash
# Formats every C++ source of the project with the root .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | xargs clang-format -i
