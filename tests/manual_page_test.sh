#!/bin/sh
# A manual page must format without a single warning, both on a UTF-8
# terminal and on one that shows only ASCII (where the Czech captions fall
# back to letters without accents).
# Usage: manual_page_test.sh PAGE
set -u
page=$1
status=0
for locale in C.UTF-8 C; do
  warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  rc=$?
  if [ $rc -ne 0 ] || [ -n "$warnings" ]; then
    echo "man --warnings -l $page under LC_ALL=$locale (exit $rc):" >&2
    echo "$warnings" >&2
    status=1
  fi
done
exit $status
