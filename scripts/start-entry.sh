#!/usr/bin/env bash
# Sets up the machine, builds the suite and starts the data-entry program
# with data/ (beside the sources) as its data folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"

mkdir -p data
bin="$PWD/build/release/bin"
if [ -x "$bin/ambrel" ]; then
  cd data && exec "$bin/ambrel"
fi
echo "Built. The data-entry program is not part of this build yet."
echo "Validation library: $bin/DLL/libnortak.so"
