#!/usr/bin/env bash
# Times the three operations of bench/image.cpp through ImageMagick on the same pixels, for a
# side-by-side figure. Usage: tools/bench-image-magick.sh [build-dir]  (a Release build)
set -euo pipefail
build=${1:-build/release}
bench="$build/bench/bench_image"
convert=/usr/bin/convert
[ -x "$bench" ] || { echo "no $bench: build the Release tree first" >&2; exit 1; }
[ -x "$convert" ] || { echo "no $convert (package imagemagick)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== ours (single thread)"
PELKO_BENCH_IMAGE_DIR="$work" "$bench" --benchmark_min_time=1 2>/dev/null | grep '^BM_'

# Pixels are loaded once into ImageMagick's own cache format, so the timed commands hold the
# operation, not the PNG decode; the empty command's time is subtracted.
for f in busy2048 busy768 layer768; do "$convert" "$work/$f.png" "$work/$f.mpc"; done

# Milliseconds per run of one convert command from its -bench report, which repeats the
# command with 1, 2, ... threads: "1" takes the single-thread line, "best" the fastest line.
per_run() {
    local which=$1 n=$2 input=$3 out; shift 3
    out=$("$convert" "$input" -bench "$n" "$@" 2>&1 >/dev/null)
    printf '%s\n' "$out" | sed -n 's/.* \([0-9.]*\)ips.*/\1/p' |
        awk -v w="$which" 'NR == 1 { first = $1 } { if ($1 > best) best = $1 }
            END { printf "%.3f", 1000 / (w == "1" ? first : best) }'
}
report() {
    local label=$1 n=$2 input=$3 which op base; shift 3
    for which in 1 best; do
        op=$(per_run "$which" "$n" "$work/$input.mpc" "$@")
        base=$(per_run "$which" "$n" "$work/$input.mpc" null:)
        awk -v l="$label" -v w="$which" -v o="$op" -v b="$base" \
            'BEGIN { printf "%-32s %-13s %8.2f ms\n", l, (w == "1" ? "1 thread" : "best threads"), o - b }'
    done
}
echo "== ImageMagick"
report "Lanczos 2048x2048 -> 768x768" 5 busy2048 -filter Lanczos -resize '768x768!' null:
report "Triangle 768x768 -> 256x256" 40 busy768 -filter Triangle -resize '256x256!' null:
report "PNG encode 768x768 layer" 20 layer768 -define png:compression-level=6 "PNG32:$work/out.png"
