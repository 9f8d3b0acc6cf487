#!/usr/bin/env bash
# Set up, build and start viewdorv with a folder of sample files to open.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target viewdorv fetchfiles make_samples
cd build
# The samples are written anew each run; dorv.ini only on the first, with
# DataDir pointing at them (later runs keep the user's own settings).
./make_samples samples dorv.ini
exec ./viewdorv
