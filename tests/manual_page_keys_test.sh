#!/bin/sh
# The manual page of zarvinek-check must name every key that a
# configuration file may hold: the keys that --print-config lists.
# Usage: manual_page_keys_test.sh ZARVINEK_CHECK PAGE
set -eu
program=$1
page=$2

keys=$(cd / && "$program" --no-config --print-config | sed -nE 's/^(# )?([a-z-]+)( =|: none).*/\2/p')
[ -n "$keys" ] || { echo "no keys found in $program --print-config" >&2; exit 1; }

section=$(LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null |
          sed -n '/^CONFIGURATION FILE/,/^[A-Z]/p')
missing=""
for key in $keys; do
  printf '%s\n' "$section" | grep -qE -- "(^|[^a-z-])$key([^a-z-]|\$)" || missing="$missing $key"
done
if [ -n "$missing" ]; then
  echo "the CONFIGURATION FILE section of $page does not name:$missing" >&2
  exit 1
fi
