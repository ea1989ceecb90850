#!/usr/bin/env bash
# Builds Quibbet's benchmark in build-bench and runs it: the Retrieve command against a bare
# floor, keys typed into one-line documents, responsiveness during a slow transfer, start-up,
# and the note's text buffer and view. Extra arguments go to the benchmark: --reps N (default 5),
# --only WORD (e.g. "gzip", "keystrokes", "startup", "buffer", "view").
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
cmake --preset bench
cmake --build --preset bench
QT_QPA_PLATFORM=offscreen build-bench/bench/quibbet_bench "$@"
