#!/bin/sh
# How a whole-site check grows with the site: generates sites of 10,000 and
# 100,000 pages (bench/docs_site_generator, kept under $BUILD/growth for the next
# call) and checks each from its index with
#   zarvinek-check --follow --show-all --stats
# warm, RUNS times, the sizes taking turns, printing the median wall time and
# peak memory of each and the ratio of the largest to the smallest. Linear
# growth gives about 10.
#
#   bench/growth.sh [PAGES...]        default: 10000 100000
#
# Environment: BUILD (build), RUNS (5).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
# BUILD is taken from the top of the tree unless it is absolute.
case ${BUILD:-build} in
  /*) build=$(cd "$BUILD" && pwd) ;;
  *) build=$(cd "$here/${BUILD:-build}" && pwd) ;;
esac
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

# One wall time in seconds of a warm run on $1 (an index file); its peak
# memory in KiB goes to the file $2.
timed_run() {
  start=$(now)
  /usr/bin/time -f '%M' -o "$2" "$zarvinek" --follow --show-all --stats "$1" >/dev/null 2>&1 || true
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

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
done

# The sizes take turns, run after run, so that a machine whose speed drifts
# weighs on all of them alike; each ratio is taken within one round.
: >"$work/ratios"
i=0
while [ "$i" -lt "$runs" ]; do
  first_wall=""
  for pages in "$@"; do
    wall=$(timed_run "$work/site-$pages/index.html" "$work/time-$pages")
    echo "$wall" >>"$work/walls-$pages"
    tail -n 1 "$work/time-$pages" >>"$work/rss-$pages"
    if [ -z "$first_wall" ]; then
      first_wall=$wall
    else
      awk -v a="$wall" -v b="$first_wall" 'BEGIN { print a / b }' >>"$work/ratios"
    fi
  done
  i=$((i + 1))
done

echo "| pages | documents checked | links | wall time | peak memory |"
echo "|---|---|---|---|---|"
first_rss=""
for pages in "$@"; do
  wall=$(median <"$work/walls-$pages")
  rss=$(median <"$work/rss-$pages")
  documents=$(grep -a -E 'prozkoumaných souborů|documents processed' "$work/out-$pages.txt" | grep -o '[0-9]*')
  links=$(grep -a -E 'nalezených odkazů|links found' "$work/out-$pages.txt" | grep -o '[0-9]*')
  awk -v p="$pages" -v d="$documents" -v l="$links" -v w="$wall" -v r="$rss" \
    'BEGIN { printf "| %d | %d | %d | %.3f s | %.1f MiB |\n", p, d, l, w, r / 1024 }'
  [ -n "$first_rss" ] || first_rss=$rss
  last_rss=$rss
done
if [ $# -gt 1 ]; then
  awk -v r="$(median <"$work/ratios")" -v m="$last_rss" -v n="$first_rss" -v p="$*" \
    'BEGIN { printf "\nLargest site against the smallest (%s pages): time x %.2f (median of the ratios of each round), memory x %.2f\n", p, r, m / n }'
fi
echo
echo "Median of $runs warm runs each, the sizes taking turns; $(nproc) cores."
