#!/bin/sh
# How a whole-site check grows with the site: generates sites of 10,000 and
# 100,000 pages (bench/docs_site_generator, kept under $BUILD/growth for the next
# call) and checks each from its index with
#   zarvinek-check --follow --show-all --stats
# warm, RUNS times, printing the median wall time and peak memory of each and
# the ratio of the larger to the smaller. Linear growth gives about 10.
#
#   bench/growth.sh [PAGES...]        default: 10000 100000
#
# Environment: BUILD (build), RUNS (5).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here/${BUILD:-build}" && pwd)
runs=${RUNS:-5}
work="$build/growth"
zarvinek="$build/cli/zarvinek-check"
generator="$build/bench/docs_site_generator"
[ $# -gt 0 ] || set -- 10000 100000
mkdir -p "$work"

"$here/tools/install-deps" time
for program in "$zarvinek" "$generator"; do
  if [ ! -x "$program" ]; then
    echo "growth.sh: $program is not built; run 'make bench' first" >&2
    exit 1
  fi
done

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Seconds since the epoch, to the nanosecond.
now() { date +%s.%N; }

echo "| pages | documents checked | links | wall time | peak memory |"
echo "|---|---|---|---|---|"
first_wall=""
first_rss=""
for pages in "$@"; do
  site="$work/site-$pages"
  if [ ! -f "$site/index.html" ]; then
    echo "growth.sh: writing a site of $pages pages" >&2
    rm -rf "$site"
    "$generator" "$site" "$pages"
  fi
  # One run unmeasured, to have the site in the page cache.
  "$zarvinek" --follow --show-all --stats "$site/index.html" >"$work/out-$pages.txt" 2>&1 || true
  : >"$work/walls-$pages"
  : >"$work/rss-$pages"
  i=0
  while [ "$i" -lt "$runs" ]; do
    start=$(now)
    /usr/bin/time -f '%M' -o "$work/time-$pages" \
      "$zarvinek" --follow --show-all --stats "$site/index.html" >/dev/null 2>&1 || true
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }' >>"$work/walls-$pages"
    tail -n 1 "$work/time-$pages" >>"$work/rss-$pages"
    i=$((i + 1))
  done
  wall=$(median <"$work/walls-$pages")
  rss=$(median <"$work/rss-$pages")
  documents=$(grep -a 'prozkoumaných souborů' "$work/out-$pages.txt" | grep -o '[0-9]*')
  links=$(grep -a 'nalezených odkazů' "$work/out-$pages.txt" | grep -o '[0-9]*')
  awk -v p="$pages" -v d="$documents" -v l="$links" -v w="$wall" -v r="$rss" \
    'BEGIN { printf "| %d | %d | %d | %.3f s | %.1f MiB |\n", p, d, l, w, r / 1024 }'
  if [ -z "$first_wall" ]; then
    first_wall=$wall
    first_rss=$rss
    first_pages=$pages
  else
    awk -v a="$wall" -v b="$first_wall" -v m="$rss" -v n="$first_rss" -v p="$pages" -v q="$first_pages" \
      'BEGIN { printf "\n%d pages against %d: time x %.2f, memory x %.2f\n", p, q, a / b, m / n }'
  fi
done
echo
echo "Median of $runs warm runs each; $(nproc) cores."
