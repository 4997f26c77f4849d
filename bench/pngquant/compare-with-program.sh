#!/usr/bin/env bash
# Compares the engine's in-process pngquant with the pngquant program, the oracle, on PNG files
# (default: the shared corpus's pictures): both run with the engine's arguments, then per file the
# exit codes (ours, the program's), the sizes, the wall times and how alike the results look (PSNR in dB of each against
# the source and of ours against the program's). Installs the program when it is missing: it is
# a measuring tool only, never a dependency of the build or the tests.
#   bench/pngquant/compare-with-program.sh [FILE.png...]
# Build first: cmake -S . -B build -DTRM_BENCH=ON && cmake --build build --target trimora-pngquant
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
ours="${TRM_BUILD:-$top/build}/bench/pngquant/trimora-pngquant"
[ -x "$ours" ] || { echo "build trimora-pngquant first (see the head of this script)" >&2; exit 2; }
if ! command -v pngquant >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get install -y -q --no-install-recommends pngquant >/dev/null
fi
if [ $# -eq 0 ]; then
  shopt -s nullglob
  set -- "$top"/../shared/corpus/images/*.png
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
psnr() { [ -f "$1" ] && [ -f "$2" ] && /usr/bin/python3 "$top/bench/pngquant/psnr.py" "$1" "$2" || echo -; }
size() { [ -f "$1" ] && stat -c %s "$1" || echo -; }
now() { date +%s.%N; }
printf '%-40s %8s %4s %4s %9s %9s %7s %7s %7s %7s %7s\n' file input ours prog prog-size ours-size prog-ms ours-ms \
  src/prog src/ours prog/ours
for f in "$@"; do
  name=$(basename "$f")
  t0=$(now); set +e; pngquant --force --speed 1 --skip-if-larger --output "$work/program.png" -- "$f" 2>/dev/null
  program=$?; t1=$(now); "$ours" --force --speed 1 --skip-if-larger --output "$work/ours.png" -- "$f" 2>/dev/null
  status=$?; t2=$(now); set -e
  printf '%-40.40s %8s %4s %4s %9s %9s %7.0f %7.0f %7s %7s %7s\n' "$name" "$(size "$f")" "$status" "$program" \
    "$(size "$work/program.png")" "$(size "$work/ours.png")" "$(echo "($t1 - $t0) * 1000" | bc)" \
    "$(echo "($t2 - $t1) * 1000" | bc)" "$(psnr "$f" "$work/program.png")" "$(psnr "$f" "$work/ours.png")" \
    "$(psnr "$work/program.png" "$work/ours.png")"
  rm -f "$work/program.png" "$work/ours.png"
done
