#!/bin/sh
# A site on which zarvinek-check once gave other verdicts, checked again in a
# fresh copy: standard output and the exit status must be those kept beside
# it, byte for byte. tests/regressions/README.md says what each site holds.
# Usage: regressions_test.sh ZARVINEK_CHECK FIXTURE_DIRECTORY NAME
set -u
program=$1
fixtures=$2
name=$3
# The program runs inside the copy of the site.
case $program in
  /*) ;;
  */*) program=$(pwd)/$program ;;
esac
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/site"
tar -xzf "$fixtures/$name.tar.gz" -C "$dir/site" || exit 1
gzip -dc "$fixtures/$name.expected.gz" >"$dir/expected" || exit 1
expected_status=$(cat "$fixtures/$name.status") || exit 1

# One argument a line, every byte as it stands; the three names above are
# kept, so the positional parameters can hold the arguments.
set --
while IFS= read -r argument || [ -n "$argument" ]; do
  set -- "$@" "$argument"
done <"$fixtures/$name.args"

# Under a Czech locale the statistics are the window's own, in which the
# outputs were kept.
(cd "$dir/site" && unset LC_ALL LC_MESSAGES LANGUAGE && LANG=cs_CZ.UTF-8 &&
  export LANG && exec "$program" "$@" >"$dir/stdout" 2>"$dir/stderr")
status=$?

failed=0
if [ "$status" != "$expected_status" ]; then
  echo "FAILED: $name: exit status $status, not $expected_status" >&2
  failed=1
fi
if ! cmp -s "$dir/stdout" "$dir/expected"; then
  echo "FAILED: $name: standard output differs from $name.expected.gz; the first differences:" >&2
  diff "$dir/expected" "$dir/stdout" | cut -c1-300 | head -n 20 >&2
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "standard error:" >&2
  head -c 2000 "$dir/stderr" >&2
fi
exit "$failed"
