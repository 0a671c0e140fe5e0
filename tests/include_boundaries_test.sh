#!/bin/sh
# Fails when a folder includes what its room does not allow: engine/ nothing
# of the stand-in (platform/win16), no Qt and no POSIX header (the system is
# asked through platform/; only the external checker's files, which write
# their cache and load libcurl, may), cli/ neither <filesystem> nor
# <sys/stat.h> (the disk is asked through platform/file_system.h), ui/ no Qt
# (its platform is the stand-in's win16.h).
#
# Usage: include_boundaries_test.sh SOURCE_ROOT
#        include_boundaries_test.sh --self-test   (the check finds each kind)
set -eu

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
qt="$include"'[<"](Qt[A-Za-z]*/|Q[A-Z][A-Za-z0-9]*(\.h)?[>"]|q[a-z0-9_]*\.h[>"])'
win16="$include"'[<"]platform/win16'
disk="$include"'<(filesystem|sys/stat\.h)>'
posix="$include"'<(sys/[a-z_/]+|unistd|fcntl|dirent|dlfcn|pthread|sched|signal|poll|spawn|termios)\.h>'
# The engine's files that may ask the system themselves.
engine_system='/engine/web/(external_[a-z_]+|curl_library)\.(h|cpp):'

# Prints every line of the C++ files below ROOT/FOLDER that matches PATTERN,
# but in the files whose path matches EXCEPT; false when there is one.
forbid() {
  root=$1 folder=$2 what=$3 pattern=$4 except=${5:-^$}
  [ -d "$root/$folder" ] || return 0
  found=$(grep -rEn --include='*.h' --include='*.cpp' "$pattern" "$root/$folder" |
    grep -Ev "$except" || true)
  [ -z "$found" ] && return 0
  echo "$folder/ may not include $what:"
  echo "$found" | sed "s|^$root/|  |"
  return 1
}

check_tree() {
  root=$1 status=0
  forbid "$root" engine "the stand-in (platform/win16)" "$win16" || status=1
  forbid "$root" engine "Qt" "$qt" || status=1
  forbid "$root" engine "POSIX headers; ask platform/" "$posix" "$engine_system" || status=1
  forbid "$root" cli "<filesystem> or <sys/stat.h>; ask platform/file_system.h" "$disk" || status=1
  forbid "$root" ui "Qt; its platform is platform/win16/win16.h" "$qt" || status=1
  return $status
}

self_test() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/engine/web" "$scratch/cli" "$scratch/ui"
  printf '#include <string>\n#include "platform/codepage.h"\n// #include <QWidget>\n' \
    > "$scratch/engine/web/clean.h"
  printf '#include <emmintrin.h>\n// #include <unistd.h>\n' > "$scratch/engine/clean.cpp"
  printf '#include <fcntl.h>\n#include <sys/stat.h>\n' > "$scratch/engine/web/external_cache.cpp"
  printf '#include <dlfcn.h>\n' > "$scratch/engine/web/curl_library.cpp"
  printf '#include <string_view>\n#include "platform/file_system.h"\n' > "$scratch/cli/clean.cpp"
  printf '#include "platform/win16/win16.h"\n' > "$scratch/ui/clean.cpp"
  check_tree "$scratch" > /dev/null || { echo "self-test: a clean tree failed"; return 1; }
  for bad in 'engine/web/a.h:#include "platform/win16/win16.h"' \
             'engine/b.cpp:#include "platform/win16.h"' \
             'engine/c.cpp:#include <QString>' \
             'engine/d.cpp:  #  include <QtCore/QString>' \
             'engine/i.cpp:#include <sys/resource.h>' \
             'engine/web/j.h:#include <unistd.h>' \
             'engine/k.cpp:#include <sched.h>' \
             'engine/external_cache.cpp:#include <pthread.h>' \
             'cli/e.cpp:#include <filesystem>' \
             'cli/f.h:#include <sys/stat.h>' \
             'ui/g.cpp:#include <QWidget>' \
             'ui/h.h:#include <qglobal.h>'; do
    file=${bad%%:*} line=${bad#*:}
    echo "$line" > "$scratch/$file"
    if check_tree "$scratch" > /dev/null; then
      echo "self-test: not caught: $file: $line"
      return 1
    fi
    rm "$scratch/$file"
  done
  echo "self-test: every kind caught"
}

if [ "${1:-}" = --self-test ]; then
  self_test
else
  check_tree "${1:?usage: include_boundaries_test.sh SOURCE_ROOT | --self-test}"
fi
