#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test: the full
# build, then everything again, windows included, under AddressSanitizer,
# UBSan and LeakSanitizer (tests/lsan.supp says what LeakSanitizer may ignore).
set -euo pipefail
cd "$(dirname "$0")/.."
# Each phase says how long it took, so a slow CI run shows where the time went.
mark=$SECONDS
took() { echo "test.sh: $1: $((SECONDS - mark)) s"; mark=$SECONDS; }
bash scripts/deps.sh
took "dependencies"
jobs=$(nproc)
rm -rf build/test build/asan
# Most tests wait on a pty or a child process rather than the processor.
test_jobs=$((jobs * 3))
# Optimised without debug information: a third less compile time.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
      -DK58_WERROR=ON
cmake --build build/test -j "$jobs"
took "release build"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/test --output-on-failure -j "$test_jobs" -LE vm
took "release tests"
# The kernel's own serial drivers in a QEMU machine: its system is made first
# (a Debian 12 minbase from the mirror apt uses), then two machines at a time,
# since each emulates two processors in software.
ctest --test-dir build/test --output-on-failure -j 2 -L vm
took "vm tests"
# Line tables are all a sanitizer report needs. The tests are listed when they
# run, not at build time, so the build does not start every sanitized program.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
      -DK58_SANITIZE=ON -DK58_BENCH=OFF -DK58_WERROR=ON \
      -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
cmake --build build/asan -j "$jobs"
took "sanitizer build"
# A leak, an overflow or undefined behaviour fails the test that met it. The
# package is checked once, from the first build; the Ansible plays and the
# window-manager tests, which run whole programs and an X server for a minute,
# once too: the code they reach runs under the sanitizers in the other tests.
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
ASAN_OPTIONS="detect_leaks=1" QT_QPA_PLATFORM=offscreen \
  ctest --test-dir build/asan --output-on-failure -j "$test_jobs" -LE "package|ansible|wm"
took "sanitizer tests"
# Every parser of outside input under libFuzzer, briefly (FUZZ_SECONDS each).
bash scripts/fuzz.sh
took "fuzzers"
