#!/usr/bin/env bash
# Builds the decoder's libFuzzer target with clang and fuzzes it for the given
# number of seconds (default 60). New crashes land in fuzz/regressions/ for the
# replay test to keep forever; the working corpus grows in build-fuzz/corpus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
out="$root/build-fuzz"
mkdir -p "$out/corpus" "$root/fuzz/regressions"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMIVALE_FUZZ=ON -DLUMIVALE_BENCH=OFF >/dev/null
cmake --build "$out" --target decode_fuzz >/dev/null
cp "$out/fuzz/decode_fuzz" "$out/decode_fuzz"
suite="$root/../shared/bmpsuite"
jobs=$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))
cd "$out"
rm -f "$out"/fuzz-*.log
status=0
"$out/decode_fuzz" -max_total_time="$seconds" -rss_limit_mb=2560 -malloc_limit_mb=1200 -timeout=10 \
  -artifact_prefix="$root/fuzz/regressions/" -jobs="$jobs" -workers="$jobs" \
  "$out/corpus" "$root/fuzz/seeds" "$suite/g" "$suite/q" "$suite/b" "$suite/x" >"$out/fuzz.out" 2>&1 || status=$?
# -jobs runs workers in the background and reports through their logs.
if [ "$status" -ne 0 ] || grep -l "ERROR: libFuzzer\|SUMMARY: .*Sanitizer" "$out"/fuzz-*.log >/dev/null 2>&1; then
  grep -h -B2 -A30 "ERROR: \|SUMMARY" "$out"/fuzz-*.log | head -n 80
  echo "fuzzing found a problem; the input is in fuzz/regressions/"
  exit 1
fi
echo "fuzzing: $seconds s on $jobs workers, no findings"
