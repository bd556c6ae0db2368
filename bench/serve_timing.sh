#!/usr/bin/env bash
# The live preview's loop from a save to the page redrawn, in headless
# Chromium, for the built-in scenario and a generated 1000 km one side by
# side (bench/serve_timing.mjs). Prints a table of medians.
#
#   bench/serve_timing.sh PROGRAM WRITE_GENERATED_SOURCES [ROUNDS]
set -euo pipefail
exe=$(realpath "${1:?usage: $0 PROGRAM WRITE_GENERATED_SOURCES [ROUNDS]}")
generator=$(realpath "${2:?usage: $0 PROGRAM WRITE_GENERATED_SOURCES [ROUNDS]}")
rounds=${3:-15}
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$exe" sources -o "$work/builtin" >/dev/null
"$generator" "$work/gen1000" 1000000 >/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) CPUs; $(chromium --version 2>/dev/null)"
station=$(grep -m3 '^stazione' "$work/gen1000/GEN1000_9000-.txt" | tail -1 | sed 's/.*, *//' | tr -d '\r')
GEN_STATION="$station" node --experimental-websocket --no-warnings bench/serve_timing.mjs "$exe" "$work" "$rounds"
