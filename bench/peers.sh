#!/bin/sh
# Checks one local documentation site from its root index with zarvinek-check
# and with two other link checkers, offline, and prints a table of wall time
# and peak resident memory.
#
#   bench/peers.sh [INDEX.html]      default: the python3.11-doc site
#
# The peers are installed when they are missing: Debian's linkchecker with
# apt-get, npm's hyperlink into $BUILD/peers. Environment:
#   BUILD       the build directory holding cli/zarvinek-check   (build)
#   RUNS        timed runs of zarvinek-check, the median shown   (10)
#   PEER_RUNS   timed runs of each peer, the median shown        (1)
#   PEERS       which peers to run                               (linkchecker hyperlink)
#
# Every checker starts from the same index file, follows the links inside
# the site and checks no link that leaves the machine:
#   zarvinek-check --follow --show-all --stats INDEX
#   linkchecker (default: recursive, external links not checked) file://INDEX
#   hyperlink --recursive --internal --root DIR INDEX
# Wall time and peak memory come from /usr/bin/time; zarvinek-check's wall
# time is the median of RUNS runs taken by hyperfine.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here" && mkdir -p "${BUILD:-build}" && cd "${BUILD:-build}" && pwd)
index=$(realpath "${1:-/usr/share/doc/python3.11/html/index.html}")
site=$(dirname "$index")
runs=${RUNS:-10}
peer_runs=${PEER_RUNS:-1}
peers=${PEERS:-linkchecker hyperlink}
work="$build/peers"
zarvinek="$build/cli/zarvinek-check"
mkdir -p "$work"

"$here/tools/install-deps" time hyperfine linkchecker
# Node may come from elsewhere than Debian (with its own npm): only a
# missing command is installed.
command -v npm >/dev/null 2>&1 || "$here/tools/install-deps" nodejs npm
if [ ! -x "$work/node_modules/.bin/hyperlink" ]; then
  npm install --prefix "$work" --no-audit --no-fund --loglevel=error hyperlink >&2
fi
if [ ! -x "$zarvinek" ]; then
  echo "peers.sh: $zarvinek is not built; run 'make build' first" >&2
  exit 1
fi

# The median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# measure NAME RUNS COMMAND...: runs COMMAND RUNS times under /usr/bin/time
# (output thrown away; a failing status is expected, since sites have broken
# links) and leaves the median wall seconds and peak KiB in $wall and $rss.
measure() {
  name=$1
  count=$2
  shift 2
  : >"$work/$name.times"
  i=0
  while [ "$i" -lt "$count" ]; do
    /usr/bin/time -f '%e %M' -o "$work/$name.time" "$@" >"$work/$name.out" 2>&1 || true
    tail -n 1 "$work/$name.time" >>"$work/$name.times"
    i=$((i + 1))
  done
  wall=$(cut -d' ' -f1 "$work/$name.times" | median)
  rss=$(cut -d' ' -f2 "$work/$name.times" | median)
}

row() {
  printf '| %s | %s | %s s | %s MiB |\n' "$1" "$2" "$3" "$(awk -v k="$4" 'BEGIN { printf "%.1f", k / 1024 }')"
}

version_zarvinek=$("$zarvinek" --version | head -n 1)
version_linkchecker=$(linkchecker --version 2>/dev/null | grep -m 1 -o 'LinkChecker [0-9.]*' || echo linkchecker)
version_hyperlink="hyperlink $(node -p "require('$work/node_modules/hyperlink/package.json').version")"

# zarvinek-check: memory from /usr/bin/time, wall time from hyperfine (the
# figures of /usr/bin/time have only two decimals).
echo "peers.sh: zarvinek-check, $runs runs" >&2
measure zarvinek "$runs" "$zarvinek" --follow --show-all --stats "$index"
hyperfine --style none --warmup 2 --runs "$runs" -i --export-csv "$work/zarvinek.csv" \
  "$zarvinek --follow --show-all --stats $index" >/dev/null 2>&1
zarvinek_wall=$(awk -F, 'NR == 2 { printf "%.3f", $4 }' "$work/zarvinek.csv")
zarvinek_rss=$rss
documents=$(grep -a -E 'prozkoumaných souborů|documents processed' "$work/zarvinek.out" | grep -o '[0-9]*' || true)
links=$(grep -a -E 'nalezených odkazů|links found' "$work/zarvinek.out" | grep -o '[0-9]*' || true)

{
  echo "Site: $site ($documents documents, $links links), from $(basename "$index"); $(nproc) cores."
  echo
  echo "| checker | version | wall time | peak memory |"
  echo "|---|---|---|---|"
  row zarvinek-check "$version_zarvinek" "$zarvinek_wall" "$zarvinek_rss"
} >"$work/table.md"

for peer in $peers; do
  echo "peers.sh: $peer, $peer_runs run(s); this takes minutes" >&2
  case $peer in
    linkchecker)
      measure linkchecker "$peer_runs" linkchecker --no-status --no-warnings "file://$index"
      row linkchecker "$version_linkchecker" "$wall" "$rss" >>"$work/table.md"
      ;;
    hyperlink)
      measure hyperlink "$peer_runs" "$work/node_modules/.bin/hyperlink" --recursive --internal \
        --root "$site" "$index"
      row hyperlink "$version_hyperlink" "$wall" "$rss" >>"$work/table.md"
      ;;
    *)
      echo "peers.sh: unknown peer $peer" >&2
      exit 2
      ;;
  esac
  awk -v a="$wall" -v z="$zarvinek_wall" 'BEGIN { printf "peers.sh: %s / zarvinek-check = %.0f\n", "'"$peer"'", a / z }' >&2
done

cat "$work/table.md"
