#!/usr/bin/env bash
# The window tests under AddressSanitizer, UBSan and LeakSanitizer
# (tests/lsan.supp says what LeakSanitizer may ignore). Its build takes as
# long as the whole suite again, so CI leaves it out: run it by hand after
# changing window code and before a release.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build/asan-ui -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
      -DK58_SANITIZE=ON -DK58_BENCH=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
cmake --build build/asan-ui -j "$jobs"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/asan-ui -L ui --output-on-failure -j "$((jobs * 2))"
