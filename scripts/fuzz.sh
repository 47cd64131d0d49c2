#!/usr/bin/env bash
# Builds the decoder's libFuzzer targets with clang and fuzzes them side by
# side for the given number of seconds (default 60): decode_fuzz over bytes in
# memory, decode_file_fuzz over the file path the program reads pictures
# through, log_scan_fuzz over the game log's reader. New crashes land in fuzz/regressions/ for the replay tests to keep
# forever; each harness grows its working corpus in build-fuzz/HARNESS/corpus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
out="$root/build-fuzz"
harnesses=(decode_fuzz decode_file_fuzz log_scan_fuzz)
mkdir -p "$root/fuzz/regressions"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMIVALE_FUZZ=ON -DLUMIVALE_BENCH=OFF >/dev/null
cmake --build "$out" --target "${harnesses[@]}" >/dev/null
suite="$root/../shared/bmpsuite"
# Half the cores, shared out between the harnesses.
jobs=$(( $(nproc) / 2 / ${#harnesses[@]} ))
jobs=$(( jobs > 0 ? jobs : 1 ))
pids=()
for harness in "${harnesses[@]}"; do
  # The game log's reader starts from log lines; the decoders from bitmaps.
  if [ "$harness" = log_scan_fuzz ]; then
    seeds=("$root/fuzz/log-seeds")
  else
    seeds=("$root/fuzz/seeds" "$suite/g" "$suite/q" "$suite/b" "$suite/x")
  fi
  # -jobs writes each worker's log as fuzz-N.log in the working folder: one folder a harness.
  mkdir -p "$out/$harness/corpus"
  rm -f "$out/$harness"/fuzz-*.log
  cp "$out/fuzz/$harness" "$out/$harness/$harness"
  (cd "$out/$harness" &&
    "./$harness" -max_total_time="$seconds" -rss_limit_mb=2560 -malloc_limit_mb=1200 -timeout=10 \
      -artifact_prefix="$root/fuzz/regressions/" -jobs="$jobs" -workers="$jobs" \
      corpus "${seeds[@]}" >fuzz.out 2>&1) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
# -jobs runs workers in the background and reports through their logs.
found=0
for harness in "${harnesses[@]}"; do
  if grep -l "ERROR: libFuzzer\|SUMMARY: .*Sanitizer\|file and memory differ" "$out/$harness"/fuzz-*.log >/dev/null 2>&1; then
    echo "== $harness"
    grep -h -B2 -A30 "ERROR: \|SUMMARY\|file and memory differ" "$out/$harness"/fuzz-*.log | head -n 80
    found=1
  fi
done
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "fuzzing found a problem; the input is in fuzz/regressions/"
  exit 1
fi
echo "fuzzing: $seconds s, ${#harnesses[@]} harnesses on $jobs workers each, no findings"
