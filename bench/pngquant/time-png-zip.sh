#!/usr/bin/env bash
# Times the measuring program on a zip of small PNG pictures (make_png_zip.py writes it; MIX is
# "assets" or "photos"): wall and CPU time of the whole zip, and the outcome.
#   bench/pngquant/time-png-zip.sh [COUNT [MIX]]
# Build first: cmake -S . -B build -DTRM_BENCH=ON && cmake --build build --target trimora-bench
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bench="${TRM_BUILD:-$top/build}/bench/engine/trimora-bench"
[ -x "$bench" ] || { echo "build trimora-bench first (see the head of this script)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$top/bench/pngquant/make_png_zip.py" "$work/pictures.zip" "${1:-3000}" "${2:-assets}"
mkdir "$work/out"
/usr/bin/time -f "%e s wall, %U s user, %S s system, %M KB peak" "$bench" --out "$work/out" "$work/pictures.zip"
