#!/bin/sh
# Whole-site checks of real documentation: each site checked from its index
# with
#   zarvinek-check --follow --show-all --stats
# and in web mode with
#   zarvinek-check --web --follow --show-all --stats
# warm, RUNS times (hyperfine), printing the median wall time, the mean CPU
# time, the peak memory (/usr/bin/time), what the run found and, for web
# mode, its wall time over the old mode's.
#
#   bench/sites.sh [INDEX.html...]    default: the index pages of python3.11-doc,
#                                     libstdc++-12-doc and libboost1.81-doc
#
# Environment: BUILD (build), RUNS (20).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here/${BUILD:-build}" && pwd)
runs=${RUNS:-20}
work="$build/sites"
zarvinek="$build/cli/zarvinek-check"
[ $# -gt 0 ] || set -- /usr/share/doc/python3.11/html/index.html \
  /usr/share/doc/libstdc++-12-doc/libstdc++/index.html \
  /usr/share/doc/libboost1.81-doc/doc/html/index.html
mkdir -p "$work"

"$here/tools/install-deps" time hyperfine python3.11-doc libstdc++-12-doc libboost1.81-doc
if [ ! -x "$zarvinek" ]; then
  echo "sites.sh: $zarvinek is not built; run 'make build' first" >&2
  exit 1
fi

echo "| site | mode | documents | links | wall time | CPU time | peak memory | web / old |"
echo "|---|---|---|---|---|---|---|---|"
for index in "$@"; do
  oldWall=
  for mode in old web; do
    flags="--follow --show-all --stats"
    [ "$mode" = web ] && flags="--web $flags"
    # shellcheck disable=SC2086 # the flags are words
    "$zarvinek" $flags "$index" >"$work/out.txt" 2>&1 || true
    rss=$(for i in 1 2 3 4 5; do
      # shellcheck disable=SC2086
      /usr/bin/time -f '%M' -o "$work/time.txt" "$zarvinek" $flags "$index" \
        >/dev/null 2>&1 || true
      tail -n 1 "$work/time.txt"
    done | sort -g | sed -n 3p)
    hyperfine --style none --warmup 3 --runs "$runs" -i --export-csv "$work/times.csv" \
      "$zarvinek $flags $index" >/dev/null 2>&1
    wall=$(awk -F, 'NR == 2 { printf "%.3f", $4 }' "$work/times.csv")
    cpu=$(awk -F, 'NR == 2 { printf "%.3f", $5 + $6 }' "$work/times.csv")
    documents=$(grep -a -E 'prozkoumaných souborů|documents processed' "$work/out.txt" | grep -o '[0-9]*')
    links=$(grep -a -E 'nalezených odkazů|links found' "$work/out.txt" | grep -o '[0-9]*')
    ratio=
    if [ "$mode" = old ]; then
      oldWall=$wall
    else
      ratio=$(awk -v w="$wall" -v o="$oldWall" 'BEGIN { printf "%.2f", w / o }')
    fi
    printf '| %s | %s | %s | %s | %s s | %s s | %s MiB | %s |\n' "$index" "$mode" "$documents" \
      "$links" "$wall" "$cpu" "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')" "$ratio"
  done
done
echo
echo "Wall time: median of $runs warm runs (hyperfine); CPU time (user and system): their mean;"
echo "memory: median of 5; $(nproc) cores."
