#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: a short fuzzing run of
# the picture decoder, the unit, widget and start tests under AddressSanitizer
# and UBSan and again under ThreadSanitizer, then the whole suite (unit, widget
# and end-to-end) in the ordinary build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
stage() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }

stage "dependencies"
"$root/scripts/install-deps.sh"

stage "build"
# A warning is a fault here: the code builds clean, and must stay so.
"$root/scripts/build.sh" "$root/build" -DLUMIVALE_WERROR=ON
stage "sanitizer build"
"$root/scripts/build.sh" "$root/build-asan" -DLUMIVALE_SANITIZE=ON -DLUMIVALE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DLUMIVALE_WERROR=ON
stage "thread sanitizer build"
# Optimised: TSan's checks cost enough without a debug build's as well.
"$root/scripts/build.sh" "$root/build-tsan" -DLUMIVALE_TSAN=ON -DLUMIVALE_BENCH=OFF -DLUMIVALE_WERROR=ON

stage "fuzzing the decoder"
"$root/scripts/fuzz.sh" "${LUMIVALE_FUZZ_SECONDS:-60}"

stage "tests under ASan and UBSan"
(cd "$root/build-asan" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --timeout 900 -LE "e2e|install")

stage "tests under ThreadSanitizer"
# Each test's TSAN_OPTIONS (the suppressions of tests/support/tsan.supp) come from ctest.
(cd "$root/build-tsan" &&
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --timeout 900 -LE "e2e|install")

stage "tests"
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --timeout 900
