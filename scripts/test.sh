#!/usr/bin/env bash
# Builds Quibbet and runs every test; needs no display. FUZZ_SECONDS (default 60) bounds each
# fuzz target's run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The build that users get, with every test; the end-to-end test starts its own X server.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIBBET_SANITIZE=ON
cmake --build build-asan
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" ctest --test-dir build-asan --output-on-failure

bash scripts/fuzz.sh
bash scripts/package.sh
