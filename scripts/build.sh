#!/usr/bin/env bash
# Configures and builds into the folder given (default: build), passing any
# further arguments to CMake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build}"
shift || true
cmake -S "$root" -B "$out" -G Ninja "$@" >/dev/null
cmake --build "$out" -j"$(nproc)"
