#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: in the
# release build and under AddressSanitizer + UndefinedBehaviorSanitizer;
# then runs the fuzz targets for about a minute under the same sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh
jobs=$(nproc)
for preset in release asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz
