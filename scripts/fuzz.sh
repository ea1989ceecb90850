#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (default 60) on a
# copy of its seed corpus in tests/fuzz/corpus/. A crash fails the run and leaves the input
# in build-fuzz/findings/; keep it as a regression seed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
cmake --preset fuzz
cmake --build --preset fuzz --target fuzz_text_decoding fuzz_dialog_filter fuzz_content_decoding \
  fuzz_response_headers

mkdir -p build-fuzz/findings
for target in text_decoding dialog_filter content_decoding response_headers; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  cp tests/fuzz/corpus/$target/* "$corpus/"
  echo "Fuzzing $target for $seconds s"
  QT_QPA_PLATFORM=offscreen "build-fuzz/tests/fuzz/fuzz_$target" "$corpus" \
    -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 2>&1 | tail -n 12
done
