#!/bin/sh
# How long the HTML report of 100,000 verdicts takes to open: a generated
# site of 100 pages of 1,000 links each (ok, broken, fragments, external)
# is checked with --web --show-all --report html=..., and headless Chromium
# opens the report until its script has laid out the first rows
# (--dump-dom), beside the same Chromium opening an empty page, in one
# hyperfine call (paired), pinned with taskset to CORES (default 2-5).
#
# Usage: bench/html_report.sh    (reads BUILD, RUNS, CORES, VERDICTS)
set -eu
BUILD=${BUILD:-build}
RUNS=${RUNS:-10}
CORES=${CORES:-2-5}
VERDICTS=${VERDICTS:-100000}
program=$(realpath "$BUILD/cli/zarvinek-check")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/site" "$VERDICTS" <<'PY'
import os, sys
root, verdicts = sys.argv[1], int(sys.argv[2])
pages = 100
os.makedirs(root)
for p in range(pages):
    links = []
    for i in range(verdicts // pages):
        kind = i % 10
        if kind < 6:
            links.append('<a href="page%d.html">ok</a>' % ((p + i) % pages))
        elif kind < 8:
            links.append('<a href="gone%d.html">broken</a>' % (i % 500))
        elif kind == 8:
            links.append('<a href="page%d.html#nowhere%d">fragment</a>' % (i % pages, i))
        else:
            links.append('<a href="https://example.org/%d">external</a>' % i)
    with open(os.path.join(root, "page%d.html" % p), "w") as f:
        f.write("\n".join(links))
PY
cd "$work"
"$program" --web --show-all -q --report html=report.html site > /dev/null || true
echo '<!DOCTYPE html><title>empty</title>' > empty.html
rows=$(python3 -c 'import json,re,sys; t=open(sys.argv[1]).read(); print(len(json.loads(re.search(r"id=\"verdicts\">(.*?)</script>", t, re.S).group(1))["rows"]))' report.html)
echo "report: $(du -h report.html | cut -f1), $rows verdicts; cores $CORES of $(nproc)"

root_flag=
[ "$(id -u)" = 0 ] && root_flag=--no-sandbox
open_page() {
  echo "rm -rf $work/profile && taskset -c $CORES chromium --headless --disable-gpu --disable-quic" \
    "--no-first-run --disable-background-networking --disable-component-update --disable-sync" \
    "--user-data-dir=$work/profile $root_flag --dump-dom file://$work/$1 > /dev/null 2>&1"
}
hyperfine --runs "$RUNS" --warmup 1 -n empty "$(open_page empty.html)" \
  -n report "$(open_page report.html)"
