#!/usr/bin/env bash
# Builds Quibbet and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
cmake --preset dev
cmake --build --preset dev --target quibbet
exec build/src/main_window/quibbet
