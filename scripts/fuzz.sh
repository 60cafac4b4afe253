#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UBSan) and runs
# each for FUZZ_SECONDS (default 20), or for FUZZ_RUNS inputs when that is
# set (a long run: FUZZ_RUNS=1000000), on a copy of its seeds, FUZZ_JOBS
# (default: one per processor) at a time. Fails when any of them crashes or
# finds a broken property; the input that did it is kept in build/fuzz/findings.
# Reproduce one with: build/fuzz/tests/fuzz/<fuzzer> build/fuzz/findings/<file>
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
seconds=${FUZZ_SECONDS:-20}
if [[ -n ${FUZZ_RUNS:-} ]]; then
  bound=(-runs="$FUZZ_RUNS") span="$FUZZ_RUNS runs"
else
  bound=(-max_total_time="$seconds") span="$seconds s"
fi
jobs=${FUZZ_JOBS:-$(nproc)}
build=build/fuzz
# Only the Qt-free core, its warnings left to the GCC builds that gate them;
# -O1 with line tables is the usual trade of speed against readable reports.
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DK58_FUZZ=ON -DK58_WITH_GUI=OFF \
      -DK58_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only"
cmake --build "$build" -j "$(nproc)" --target fuzzers

runs=$build/runs
findings=$build/findings
rm -rf "$runs"
mkdir -p "$runs" "$findings"

# New inputs go to the fuzzer's own folder under runs/; the seeds are only read.
fuzz_one() {
  local name=$1 binary=$2 seeds=$3
  mkdir -p "$runs/$name"
  local started=$SECONDS
  if "$binary" "$runs/$name" "$seeds" "${bound[@]}" -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/$name-" -print_final_stats=1 >"$runs/$name.log" 2>&1; then
    local inputs
    inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$runs/$name.log")
    echo "fuzz: $name: ${inputs:-?} inputs in $((SECONDS - started)) s (bound: $span), nothing found"
  else
    echo "fuzz: $name FAILED; the end of its log ($runs/$name.log):"
    tail -n 40 "$runs/$name.log"
    touch "$runs/$name.failed"
  fi
}

while read -r name binary seeds; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  fuzz_one "$name" "$binary" "$seeds" &
done <"$build/fuzzers.txt"
wait

if compgen -G "$runs/*.failed" >/dev/null; then
  echo "fuzz: failed: $(basename -s .failed "$runs"/*.failed | tr '\n' ' ')"
  exit 1
fi
