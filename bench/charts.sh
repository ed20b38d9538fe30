#!/usr/bin/env bash
# Draws the end-to-end table and the kernel speed-ups that bench/end_to_end.sh prints as SVG
# charts, with gnuplot (Debian's gnuplot-nox): docs/end_to_end.svg and docs/kernels.svg; or,
# given what bench/layouts.sh prints, its end-to-end table as docs/layouts.svg.
# usage: bash bench/end_to_end.sh 5 > figures.txt && bash bench/charts.sh figures.txt [FOLDER]
#        bash bench/layouts.sh 7 > layouts.txt && bash bench/charts.sh layouts.txt [FOLDER]
set -euo pipefail
figures=$1
folder=${2:-$(dirname "$0")/../docs}
mkdir -p "$folder"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if grep -q '^| layout ' "$figures"; then
  # The layouts' rows: name, b90decode, b90 -c and b90 --strict, each a ratio to its baseline.
  awk '/^[|] layout/ { table++ } table == 1 && /x [|]$/' "$figures" |
    awk -F' *[|] *' '{ gsub(/x/, "", $4); gsub(/x/, "", $5); gsub(/x/, "", $6);
                       gsub(/_/, " ", $2); print $2 "\t" $4 "\t" $5 "\t" $6 }' >"$work/layouts.tsv"
  gnuplot <<GNUPLOT
set terminal svg size 1100,520 dynamic font "sans,12" background rgb "white"
set termoption noenhanced
set datafile separator "\t"
set style data histograms
set style histogram clustered gap 1
set ytics nomirror
set style fill solid 0.85 border -1
set grid ytics lc rgb "#dddddd"
set key top left
set yrange [0:*]
set xtics nomirror scale 0 font ",10"
set bmargin 3
set output "$folder/layouts.svg"
set title "Each layout end to end: time over the unbroken text's (b90decode: its own; -c, --strict: b90 -d's)"
plot "$work/layouts.tsv" using 2:xtic(1) title "b90decode" lc rgb "#4c78a8", \
     "" using 3 title "b90 -c" lc rgb "#f58518", "" using 4 title "b90 --strict" lc rgb "#54a24b", \
     1 with lines lc rgb "#888888" dashtype 2 notitle
GNUPLOT
  echo "wrote $folder/layouts.svg"
  exit 0
fi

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
