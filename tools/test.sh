#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (the benchmarks too, which are built but not
# run) and runs all tests there. Exits non-zero when a build step or a test
# fails.
# CORVANE_SANITIZE=0 builds and tests the normal build (RelWithDebInfo, the
# build tools/run.sh makes) instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

if [ "${CORVANE_SANITIZE:-1}" != "0" ]; then
  echo "== Build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
  # Line tables only (-g1) and the gold linker: the sanitizers' reports
  # still name file and line, and the many test programs link in half the
  # time.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON -DCORVANE_BENCH=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold
  cmake --build build-asan -j"$jobs"
  # intercept_tls_get_addr=0: with Debian 12's current C library the leak
  # checker's walk of the thread-local blocks of libraries loaded at run time
  # crashes at the end of a test that has passed (a test printing to PDF);
  # without the interception those blocks are still found as heap memory.
  # quarantine_size_mb=32: a freed block stays poisoned for the next 32 MiB
  # freed instead of 256; the tests that free much no longer fault in a
  # quarter gigabyte of fresh pages each (a tenth of the suite's time).
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0:quarantine_size_mb=32 \
     UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j"$jobs" --timeout 600)
else
  echo "== Build and test (RelWithDebInfo)"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j"$jobs"
  (cd build && ctest --output-on-failure -j"$jobs" --timeout 300)
fi
