#!/bin/bash
# Runs zarvinek-check on the awkward sites of a range of seeds
# (tests/site_generator.h) with --jobs 1 and with its default workers, and,
# when a second program is given (a build of another version, which may
# know no --jobs), that one too; prints the seeds whose standard output or
# exit status differ and keeps their sites under KEEP_DIRECTORY.
# Not a test of CTest: a tool for looking for differences between builds.
# Usage: compare_builds.sh AWKWARD_SITE CHECK REFERENCE|- FIRST_SEED COUNT KEEP_DIRECTORY
set -u
writer=$1
program=$2
reference=$3
first=$4
count=$5
keep=$6
mkdir -p "$keep"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

differences=0
for ((seed = first; seed < first + count; seed++)); do
  site="$work/site-$seed"
  mkdir "$site"
  mapfile -t arguments < <("$writer" "$seed" "$site") || exit 1
  run() {  # NAME PROGRAM ARGUMENT...
    local name=$1
    shift
    (cd "$site" && exec "$@" "${arguments[@]}" >"$work/$name.out" 2>"$work/$name.err")
    echo $? >"$work/$name.status"
  }
  run one "$program" --jobs 1
  run default "$program"
  names=(default)
  if [ "$reference" != - ]; then
    run reference "$reference"
    names+=(reference)
  fi
  for name in "${names[@]}"; do
    if ! cmp -s "$work/one.out" "$work/$name.out" ||
      ! cmp -s "$work/one.status" "$work/$name.status"; then
      echo "seed $seed: --jobs 1 and $name differ ($(cat "$work/one.status") $(cat "$work/$name.status")): ${arguments[*]}"
      differences=$((differences + 1))
      rm -rf "${keep:?}/site-$seed"
      mkdir -p "$keep/site-$seed"
      "$writer" "$seed" "$keep/site-$seed/site" >"$keep/site-$seed/args"
      cp "$work/one.out" "$keep/site-$seed/one.out"
      cp "$work/$name.out" "$keep/site-$seed/$name.out"
    fi
  done
  rm -rf "$site"
done
echo "$differences differences in $count sites"
[ "$differences" -eq 0 ]
