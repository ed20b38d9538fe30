#!/usr/bin/env bash
# Draws the end-to-end table and the kernel speed-ups that bench/end_to_end.sh prints as SVG
# charts, with gnuplot (Debian's gnuplot-nox): docs/end_to_end.svg and docs/kernels.svg.
# usage: bash bench/end_to_end.sh 5 > figures.txt && bash bench/charts.sh figures.txt [FOLDER]
set -euo pipefail
figures=$1
folder=${2:-$(dirname "$0")/../docs}
mkdir -p "$folder"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The table's rows: command, seconds into a file, seconds to /dev/null (pipes in names unescaped).
sed 's/\\|/PIPE/g' "$figures" |
  awk -F' *[|] *' '/^[|] / && $3 ~ /^[0-9.]+$/ { print $2 "\t" $3 "\t" $5 }' |
  sed 's/PIPE/|/g' >"$work/end_to_end.tsv"
# The kernel lines: "decode unbroken  sse4.1  11.95x scalar", the native ones only.
sed -n '/^In-memory chunks/,/^$/p' "$figures" |
  awk '$4 ~ /x$/ { sub(/x$/, "", $4); print $1 " " $2 "\t" $3 "\t" $4 }' >"$work/kernels.tsv"

gnuplot <<GNUPLOT
set terminal svg size 900,560 dynamic font "sans,12" background rgb "white"
set termoption noenhanced
set datafile separator "\t"
set style fill solid 0.85 border -1
set grid xtics lc rgb "#dddddd"
set key top right

set output "$folder/end_to_end.svg"
set title "End to end, 512 MB of text in lines of 76: seconds, shorter is better"
set yrange [-0.8:*] reverse
set xrange [0:*]
set ytics nomirror
set offsets 0, 0, 0.5, 0.5
plot "$work/end_to_end.tsv" using (\$3):0:(0):(\$3):(\$0-0.2):(\$0+0.2):ytic(1) with boxxyerror \
       lc rgb "#4c78a8" title "to /dev/null", \
     "" using (\$2):0:(0):(\$2):(\$0+0.2):(\$0+0.6) with boxxyerror lc rgb "#f58518" \
       title "into a file"

set output "$folder/kernels.svg"
set title "One chunk in memory: speed over the scalar kernel, longer is better"
unset offsets
set offsets 0, 0, 0.5, 0.5
plot "$work/kernels.tsv" using (\$3):0:(0):(\$3):(\$0-0.4):(\$0+0.4):(strcol(2) eq "avx2" ? 0x4c78a8 : 0xf58518):ytic(sprintf("%s, %s", strcol(1), strcol(2))) \
       with boxxyerror lc rgb variable notitle
GNUPLOT
echo "wrote $folder/end_to_end.svg and $folder/kernels.svg"
