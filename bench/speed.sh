#!/bin/sh
# How close a whole-site check comes to the cost of reading the site: one
# table with, for each site, the floor (bench/read_floor: read every
# document once and stat every distinct link target once, nothing else),
# the check
#   zarvinek-check [--web] --follow --show-all --stats INDEX
# with --jobs 1 and with --jobs 4 (when zarvinek-check has --jobs), the ratio of each to
# the floor and the peak memory of each. Sites: python3.11-doc, libstdc++-12-doc and a
# generated site of 100,000 pages (bench/docs_site_generator, kept under
# $BUILD/growth as bench/growth.sh keeps it); with MILLION=1 also one of
# 1,000,000 pages (about 8 GB of disk, and as much page cache to be warm),
# and the growth from the one to the other.
#
#   bench/speed.sh
#
# With BEFORE (another build directory), each row is given for that build
# too, right above the row of BUILD, against the same floor.
#
# Environment: BUILD (build), BEFORE (none), RUNS (10), LARGE_RUNS (3, for
# the generated sites), CORES (2-5: the cores the runs are pinned to, the
# first for --jobs 1 and the floor, all of them for --jobs 4), MILLION (0).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
absolute() { case $1 in /*) (cd "$1" && pwd) ;; *) (cd "$here/$1" && pwd) ;; esac; }
build=$(absolute "${BUILD:-build}")
before=
[ -n "${BEFORE:-}" ] && before=$(absolute "$BEFORE")
runs=${RUNS:-10}
large_runs=${LARGE_RUNS:-3}
cores=${CORES:-2-5}
one_core=${cores%%[-,]*}
work="$build/speed"
zarvinek="$build/cli/zarvinek-check"
generator="$build/bench/docs_site_generator"
floor="$build/bench/read_floor"
python=/usr/bin/python3
mkdir -p "$work" "$build/growth"

"$here/tools/install-deps" time hyperfine python3.11-doc libstdc++-12-doc
for program in "$zarvinek" "$generator" "$floor"; do
  if [ ! -x "$program" ]; then
    echo "speed.sh: $program is not built; run 'make bench-build' first" >&2
    exit 1
  fi
done
if [ -n "$before" ] && [ ! -x "$before/cli/zarvinek-check" ]; then
  echo "speed.sh: $before/cli/zarvinek-check is not built" >&2
  exit 1
fi

set -- "python3.11-doc=/usr/share/doc/python3.11/html/index.html" \
  "libstdc++-12-doc=/usr/share/doc/libstdc++-12-doc/libstdc++/index.html" \
  "100,000 pages=$build/growth/site-100000/index.html"
[ "${MILLION:-0}" = 1 ] && set -- "$@" "1,000,000 pages=$build/growth/site-1000000/index.html"

# The median wall time in seconds of $2 warm runs of the command $1.
median_wall() {
  hyperfine --style none --warmup 1 --runs "$2" -i --export-json "$work/run.json" "$1" \
    >/dev/null 2>&1
  "$python" -c 'import json, sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["median"])' \
    "$work/run.json"
}

# The median peak memory in MiB of 3 runs of the command $1.
median_rss() {
  for i in 1 2 3; do
    /usr/bin/time -f '%M' -o "$work/time.txt" sh -c "$1" >/dev/null 2>&1 || true
    tail -n 1 "$work/time.txt"
  done | sort -g | sed -n 2p | awk '{ printf "%.1f", $1 / 1024 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "| site | mode | build | documents | links | floor | --jobs 1 | x floor | --jobs 4 | x floor | memory (--jobs 1) | memory (--jobs 4) |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
: >"$work/growth.txt"
for entry in "$@"; do
  name=${entry%%=*}
  index=${entry#*=}
  count=$runs
  case "$name" in
    *pages)
      pages=$(echo "$name" | tr -dc 0-9)
      count=$large_runs
      if [ ! -f "$index" ]; then
        echo "speed.sh: writing a site of $pages pages" >&2
        rm -rf "$(dirname "$index")"
        "$generator" "$(dirname "$index")" "$pages"
      fi
      ;;
  esac
  lists="$work/$(echo "$name" | tr -dc 'a-z0-9.+-')"
  mkdir -p "$lists"
  # What the floor reads and asks: the documents the check reads, and the
  # distinct targets of its links.
  if [ ! -s "$lists/targets.txt" ] || [ "$lists/targets.txt" -ot "$index" ]; then
    "$zarvinek" --follow --list-files "$index" 2>/dev/null | grep -av '^! ' >"$lists/documents.txt" || true
    "$zarvinek" --follow --show-all --format json "$index" 2>/dev/null |
      "$python" -c '
import json, sys
seen = set()
for line in sys.stdin.buffer:
    target = json.loads(line).get("target", "")
    if target and target not in seen:
        seen.add(target)
        sys.stdout.buffer.write(target.encode("utf-8", "surrogateescape") + b"\n")
' >"$lists/targets.txt"
  fi
  floor_wall=$(median_wall "taskset -c $one_core $floor $lists/documents.txt $lists/targets.txt" "$count")
  modes="default --web"
  [ "$name" = "1,000,000 pages" ] && modes=default
  for mode in $modes; do
    flags="--follow --show-all --stats"
    [ "$mode" = --web ] && flags="--web $flags"
    for checker in ${before:+"$before/cli/zarvinek-check"} "$zarvinek"; do
      label=this
      [ "$checker" = "$zarvinek" ] || label=before
      has_jobs=no
      "$checker" --help 2>&1 | grep -q -- '--jobs' && has_jobs=yes
      "$checker" $flags "$index" >"$lists/out.txt" 2>&1 || true
      documents=$(grep -a -E 'prozkoumaných souborů|documents processed' "$lists/out.txt" | grep -o '[0-9]*')
      links=$(grep -a -E 'nalezených odkazů|links found' "$lists/out.txt" | grep -o '[0-9]*')
      one_jobs=
      [ "$has_jobs" = yes ] && one_jobs="--jobs 1"
      check="$checker $one_jobs $flags $index"
      one_wall=$(median_wall "taskset -c $one_core $check" "$count")
      rss=$(median_rss "$check")
      if [ "$has_jobs" = yes ]; then
        four_check="$checker --jobs 4 $flags $index"
        four_wall=$(median_wall "taskset -c $cores $four_check" "$count")
        four="$four_wall s | $(ratio "$four_wall" "$floor_wall")"
        four_rss="$(median_rss "$four_check") MiB"
      else
        four="- | -"
        four_rss=-
      fi
      echo "| $name | $mode | $label | $documents | $links | $floor_wall s | $one_wall s | $(ratio "$one_wall" "$floor_wall") | $four | $rss MiB | $four_rss |"
    done
    case "$name" in
      *pages) [ "$mode" = default ] && echo "$pages $one_wall" >>"$work/growth.txt" ;;
    esac
  done
done
if [ "$(wc -l <"$work/growth.txt")" -gt 1 ]; then
  awk 'NR == 1 { p = $1; t = $2 } END { printf "\nGenerated sites, default mode: pages x %.0f, time x %.2f\n", $1 / p, $2 / t }' \
    "$work/growth.txt"
fi
echo
echo "Floor: every document read once and every distinct target stat'ed once (the default"
echo "mode's documents and targets), on one core. Wall times: median of $runs warm runs"
echo "($large_runs for the generated sites; hyperfine), pinned with taskset (--jobs 1 and the"
echo "floor to core $one_core, --jobs 4 to cores $cores); memory: median of 3; $(nproc) cores,"
echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')."
