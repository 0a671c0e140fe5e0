#!/bin/sh
# External links: a site whose pages link to URLS distinct URLs on HOSTS
# local web servers (ports of 127.0.0.1; bench/external_site.py) that answer
# each request after DELAY milliseconds, checked by zarvinek-check and by
# two other link checkers against the same servers. Prints a table of wall
# time, requests the servers answered and the most connections that one
# server held at once, and for Zarvinek the ratio to the time its limits
# allow (URLS / min(max-connections, max-per-host x HOSTS) x DELAY).
#
#   bench/external.sh
#
# Environment:
#   BUILD   the build directory                            (build)
#   HOSTS   servers                                        (10)
#   URLS    distinct external URLs                         (10000)
#   DELAY   milliseconds before each answer                (50)
#   PEERS   which peers to run                             (linkchecker linkinator)
#   CLOSE   1: the servers answer in HTTP/1.0 and close
#           every connection                               (0)
#   BASELINE  another zarvinek-check, run beside this one's with the
#           same settings (an older build, for a paired comparison)
#
# The closing servers show whether requests to one host still go several
# at once when no connection can be kept or shared:
#   HOSTS=1 URLS=40 DELAY=300 CLOSE=1 PEERS=linkinator bench/external.sh
#
# LinkChecker runs twice: as installed (10 threads, at most 10 requests a
# second to one host), and with 40 threads and up to 100 requests a second
# (the servers send the "LinkChecker" header that it wants before it goes
# above 10). linkinator (npm, installed under $BUILD/peers) runs with its
# default of 100 requests at once and no limit per host.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here" && mkdir -p "${BUILD:-build}" && cd "${BUILD:-build}" && pwd)
hosts=${HOSTS:-10}
urls=${URLS:-10000}
delay=${DELAY:-50}
peers=${PEERS-linkchecker linkinator}
close=${CLOSE:-0}
baseline=${BASELINE:-}
work="$build/external-bench"
site="$work/site"
zarvinek="$build/cli/zarvinek-check"
python=/usr/bin/python3

"$here/tools/install-deps" time linkchecker
command -v npm >/dev/null 2>&1 || "$here/tools/install-deps" nodejs npm
case " $peers " in
  *" linkinator "*)
    if [ ! -x "$build/peers/node_modules/.bin/linkinator" ]; then
      mkdir -p "$build/peers"
      npm install --prefix "$build/peers" --no-audit --no-fund --loglevel=error linkinator >&2
    fi ;;
esac

rm -rf "$work"
mkdir -p "$work"
mkfifo "$work/orders"
"$python" "$here/bench/external_site.py" "$site" "$hosts" "$urls" "$delay" "$close" \
  <"$work/orders" >"$work/figures" &
server=$!
exec 3>"$work/orders"
trap 'exec 3>&-; wait "$server" 2>/dev/null || true' EXIT
while ! grep -q ready "$work/figures" 2>/dev/null; do sleep 0.1; done

# ask WORD: the servers' answer to WORD (a line of REQUESTS MOST pairs).
ask() {
  before=$(wc -l <"$work/figures")
  echo "$1" >&3
  while [ "$(wc -l <"$work/figures")" -le "$before" ]; do sleep 0.05; done
  tail -n 1 "$work/figures"
}

# run NAME SETTINGS PARALLEL COMMAND...: one timed run against freshly
# counted servers; PARALLEL is the requests at once that the settings allow
# (empty: no ratio), for the limit the time is compared with.
run() {
  name=$1
  settings=$2
  parallel=$3
  shift 3
  ask reset >/dev/null
  echo "external.sh: $name ($settings)" >&2
  /usr/bin/time -f '%e' -o "$work/time" "$@" >"$work/$name.out" 2>&1 || true
  wall=$(tail -n 1 "$work/time")
  figures=$(ask stats)
  requests=$(echo "$figures" | awk '{ for (i = 1; i <= NF; i += 2) s += $i; print s }')
  most=$(echo "$figures" | awk '{ for (i = 2; i <= NF; i += 2) if ($i > m) m = $i; print m + 0 }')
  ratio=
  if [ -n "$parallel" ]; then
    ratio=$(awk -v w="$wall" -v u="$urls" -v p="$parallel" -v d="$delay" \
      'BEGIN { l = u / p * d / 1000; printf "%.2f s, ratio %.2f", l, w / l }')
  fi
  printf '| %s | %s | %s s | %s | %s | %s |\n' "$name" "$settings" "$wall" "$requests" "$most" \
    "$ratio" >>"$work/table"
}

least() { [ "$1" -lt "$2" ] && echo "$1" || echo "$2"; }

printf '| checker | settings | wall | requests | most connections to one host | limit |\n' \
  >"$work/table"
printf '|---|---|---|---|---|---|\n' >>"$work/table"

run external_checker_bench "64 in all, 4 per host" "$(least 64 $((4 * hosts)))" \
  "$build/bench/external_checker_bench" "$site/urls.txt" "$delay" 64 4
run external_checker_bench "64 in all, 16 per host" "$(least 64 $((16 * hosts)))" \
  "$build/bench/external_checker_bench" "$site/urls.txt" "$delay" 64 16
run external_checker_bench "100 in all, 100 per host" "$(least 100 $((100 * hosts)))" \
  "$build/bench/external_checker_bench" "$site/urls.txt" "$delay" 100 100
# zarvinek NAME PROGRAM: the runs of one zarvinek-check.
zarvinek() {
  run "$1" "--max-connections 64 --max-per-host 4" "$(least 64 $((4 * hosts)))" \
    "$2" --web --external --follow --quiet "$site/index.html"
  run "$1" "--max-connections 64 --max-per-host 16" "$(least 64 $((16 * hosts)))" \
    "$2" --web --external --follow --quiet --max-per-host 16 "$site/index.html"
  run "$1" "--max-connections 100 --max-per-host 100" "$(least 100 $((100 * hosts)))" \
    "$2" --web --external --follow --quiet --max-connections 100 --max-per-host 100 \
    "$site/index.html"
}
if "$zarvinek" --help 2>/dev/null | grep -q -- '--external'; then
  zarvinek zarvinek-check "$zarvinek"
  [ -z "$baseline" ] || zarvinek "zarvinek-check (baseline)" "$baseline"
fi

for peer in $peers; do
  case $peer in
    linkchecker)
      run linkchecker "as installed: 10 threads, 10 a second per host" "" \
        linkchecker --check-extern --no-status -o none "file://$site/index.html"
      printf '[checking]\nthreads=40\nmaxrequestspersecond=100\n' >"$work/linkcheckerrc"
      run linkchecker "40 threads, 100 a second per host" "" \
        linkchecker -f "$work/linkcheckerrc" --check-extern --no-status -o none \
        "file://$site/index.html" ;;
    linkinator)
      run linkinator "--recurse, 100 at once" "" \
        "$build/peers/node_modules/.bin/linkinator" "$site" --recurse ;;
  esac
done

closing=
[ "$close" != 1 ] || closing=", closing every connection"
echo "$urls URLs on $hosts servers answering after $delay ms$closing; $(nproc) cores" >&2
cat "$work/table"
