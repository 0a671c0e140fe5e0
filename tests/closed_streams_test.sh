#!/bin/sh
# zarvinek-check started with a standard stream closed: the descriptor must
# not go to the first file that the program opens, so that the result file
# of -o gets no line of standard output and a JSON report no message.
# Usage: closed_streams_test.sh ZARVINEK_CHECK
set -u
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
printf '<A HREF="missing.html">' >index.html
# Enough lines that standard output is written to during the run.
i=0
while [ $i -lt 2000 ]; do
  echo "<IMG SRC=\"missing-$i.png\">"
  i=$((i + 1))
done >many.html
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

# Standard output closed: the result file holds its lines alone, and the
# lost standard output is reported.
"$program" -o out.txt many.html >&- 2>err.txt
status=$?
[ "$status" -eq 2 ] || fail "standard output closed: status $status, not 2"
"$program" many.html | sed 's/$/\r/' >expected.txt
cmp out.txt expected.txt || fail "standard output closed: out.txt holds other lines"
grep -q 'standard output' err.txt || fail "standard output closed: no message: $(cat err.txt)"

# Standard error closed: the report on standard output is JSON alone.
"$program" --format json nosuch.html index.html >out.json 2>&-
status=$?
[ "$status" -eq 1 ] || fail "standard error closed: status $status, not 1"
if grep -qv '^{' out.json; then
  fail "standard error closed: the report holds other lines: $(cat out.json)"
fi

# Standard input closed: nothing changes.
"$program" index.html <&- >out.txt 2>err.txt
status=$?
[ "$status" -eq 1 ] || fail "standard input closed: status $status, not 1"
[ "$(cat out.txt)" = "! index.html (1): missing.html" ] || fail "standard input closed: $(cat out.txt)"

# Standard output that fails on the way: a full disk is reported at the
# end (status 2); a reader that stops early ends the program by SIGPIPE, as
# it ends any other program of a pipeline, without hanging. The lines of a
# whole run exceed the output buffer and the pipe.
seq 60000 | sed 's/.*/<IMG SRC="missing-&.png">/' >big.html
if [ -w /dev/full ]; then
  "$program" big.html >/dev/full 2>err.txt
  status=$?
  [ "$status" -eq 2 ] || fail "standard output on a full disk: status $status, not 2"
  grep -q 'could not be written to standard output' err.txt ||
    fail "standard output on a full disk: no message: $(cat err.txt)"
fi
{
  "$program" big.html 2>err.txt
  echo $? >status.txt
} | head -c 1 >/dev/null
[ "$(cat status.txt)" -eq 141 ] || fail "standard output closed early: status $(cat status.txt)"
# Into a file, every line arrives, byte for byte.
"$program" big.html >big.txt
[ "$(wc -l <big.txt)" -eq 60000 ] || fail "standard output into a file: $(wc -l <big.txt) lines"
[ "$(sed -n 60000p big.txt)" = "! big.html (60000): missing-60000.png" ] ||
  fail "standard output into a file: the last line is $(sed -n 60000p big.txt)"

exit $failed
