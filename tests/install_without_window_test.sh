#!/bin/sh
# A tree configured without the window (-DZARVINEK_UI=OFF) installs nothing
# of it: no window program, menu entry, icon or manual page of zarvinek.
# Only configures (a second or two); the install rules that CMake writes
# name every file they would install.
# Usage: install_without_window_test.sh SOURCE_DIR SCRATCH_DIR
set -eu
source=$1
scratch=$2
rm -rf "$scratch"
if ! cmake -S "$source" -B "$scratch" -DZARVINEK_UI=OFF -DZARVINEK_TESTS=OFF \
    >"$scratch.log" 2>&1; then
  cat "$scratch.log" >&2
  echo "install_without_window_test: cmake failed" >&2
  exit 1
fi
rules=$(find "$scratch" -name cmake_install.cmake -exec cat {} +)
status=0
for file in zarvinek.desktop zarvinek.png zarvinek.1.gz doc/zarvinek/ bin/zarvinek\"; do
  if printf '%s\n' "$rules" | grep -F -q "$file"; then
    echo "install_without_window_test: without the window, $file is still installed" >&2
    status=1
  fi
done
# What the command line needs is there.
for file in zarvinek-check.1.gz doc/zarvinek-check; do
  printf '%s\n' "$rules" | grep -F -q "$file" || {
    echo "install_without_window_test: $file is not installed" >&2
    status=1
  }
done
rm -rf "$scratch" "$scratch.log"
exit $status
