#!/usr/bin/env bash
# Builds Quibbet and runs every test; needs no display. FUZZ_SECONDS (default 60) bounds each
# fuzz target's run. For the fast tests alone: cmake --preset dev && cmake --build --preset dev
# && ctest --preset dev -L unit
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

# Formatting is checked, not just offered.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# The build that users get, with every test; the end-to-end tests start their own servers.
cmake --preset dev
cmake --build --preset dev
ctest --preset dev
# The unit tests again with no locale at all, as in a minimal session or a container.
env -u LANG -u LC_ALL -u LANGUAGE ctest --preset dev -L unit

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize

bash scripts/fuzz.sh
bash scripts/package.sh
