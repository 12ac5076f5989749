#!/usr/bin/env bash
# Sets up the machine, builds the suite and starts the data-entry program
# with data/ (beside the sources) as its data folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"

mkdir -p data
cd data && exec ../build/release/bin/ambrel
