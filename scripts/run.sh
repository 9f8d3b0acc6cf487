#!/usr/bin/env bash
# Set up, build and start viewdorv.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target viewdorv fetchfiles
cd build
exec ./viewdorv
