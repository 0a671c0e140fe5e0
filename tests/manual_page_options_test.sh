#!/bin/sh
# The manual page of zarvinek-check must describe every option that the
# program's own --help lists, so that the two never drift apart.
# Usage: manual_page_options_test.sh ZARVINEK_CHECK PAGE
set -eu
program=$1
page=$2

help=$("$program" --help)
options=$(printf '%s\n' "$help" | grep -oE '^ +(-[a-z], +)?--[a-z-]+' | tr ',' ' ')
[ -n "$options" ] || { echo "no options found in $program --help" >&2; exit 1; }

text=$(LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null)
missing=""
for option in $options; do
  printf '%s\n' "$text" | grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" || missing="$missing $option"
done
if [ -n "$missing" ]; then
  echo "$page does not describe:$missing" >&2
  exit 1
fi
