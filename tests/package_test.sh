#!/bin/sh
# Builds the Debian packages from a finished build tree, unpacks each into a
# scratch root with dpkg -x and checks what a user would get: exactly the
# files below, a control record with real dependencies (the command line's
# without Qt), a copyright file and a changelog, no complaint of lintian's
# worth the name, and programs that run from where the packages put them.
# Usage: package_test.sh BUILD_DIR SCRATCH_DIR PACKAGE...
#   PACKAGE: zarvinek-check, and zarvinek when the window is built.
set -eu
build=$1
scratch=$2
shift 2
packages="$*"

fail() {
  echo "package_test: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/site"

# CPack writes into the scratch directory, so a test run leaves the build
# tree's own packages alone.
if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack failed"
fi
made=$(cd "$scratch/out" && ls -- *.deb | sed 's/_.*//' | LC_ALL=C sort | tr '\n' ' ')
wanted=$(printf '%s\n' $packages | LC_ALL=C sort | tr '\n' ' ')
[ "$made" = "$wanted" ] || fail "expected the packages $wanted, cpack made: $made"

# The files of each package, directories aside.
files_of() {
  case $1 in
    zarvinek-check)
      echo "./usr/bin/zarvinek-check
./usr/share/doc/zarvinek-check/README
./usr/share/doc/zarvinek-check/changelog.gz
./usr/share/doc/zarvinek-check/copyright
./usr/share/locale/cs/LC_MESSAGES/zarvinek-check.mo
./usr/share/man/man1/zarvinek-check.1.gz"
      ;;
    zarvinek)
      echo "./usr/bin/zarvinek
./usr/share/applications/zarvinek.desktop
./usr/share/doc/zarvinek/README
./usr/share/doc/zarvinek/changelog.gz
./usr/share/doc/zarvinek/copyright
./usr/share/icons/hicolor/32x32/apps/zarvinek.png
./usr/share/man/man1/zarvinek.1.gz"
      ;;
  esac
}

# Fails unless the comma-separated list $1 names the package $2.
has_package() {
  case ", $1," in
    *", $2 "* | *", $2,"*) return 0 ;;
  esac
  return 1
}

version=
for package in $packages; do
  set -- "$scratch"/out/"$package"_*.deb
  deb=$1
  field() { dpkg-deb --field "$deb" "$1"; }
  [ "$(field Package)" = "$package" ] || fail "$deb: Package is '$(field Package)'"
  [ "$(field Section)" = web ] || fail "$package: Section is '$(field Section)'"
  [ -n "$(field Maintainer)" ] || fail "$package: no Maintainer"
  [ -n "$(field Description)" ] || fail "$package: no Description"
  version=$(field Version)
  depends=$(field Depends)
  for library in libc6 libstdc++6; do
    has_package "$depends" $library || fail "$package: Depends lacks $library: $depends"
  done
  case $package in
    zarvinek-check)
      # What a minimal system already has: no Qt, no X, no fonts.
      case "$depends" in
        *qt* | *xcb* | *font*) fail "zarvinek-check depends on more than the C++ runtime: $depends" ;;
      esac
      [ -z "$(field Recommends)" ] || fail "zarvinek-check recommends '$(field Recommends)'"
      # libcurl is loaded, not linked, so the dependency is written out.
      has_package "$depends" libcurl4 || fail "zarvinek-check: Depends lacks libcurl4: $depends"
      ;;
    zarvinek)
      for library in libqt6widgets6 fonts-dejavu-core; do
        has_package "$depends" $library || fail "zarvinek: Depends lacks $library: $depends"
      done
      ! has_package "$depends" zarvinek-check || fail "zarvinek needs no zarvinek-check: $depends"
      [ "$(field Recommends)" = qt6-translations-l10n ] ||
        fail "zarvinek: Recommends is '$(field Recommends)'"
      ;;
  esac

  root="$scratch/root-$package"
  mkdir -p "$root"
  dpkg -x "$deb" "$root"
  expected=$(files_of "$package")
  actual=$(cd "$root" && find . ! -type d | LC_ALL=C sort)
  if [ "$actual" != "$expected" ]; then
    echo "expected:" >&2
    echo "$expected" >&2
    echo "found:" >&2
    echo "$actual" >&2
    fail "$package holds other files than expected"
  fi
  [ -x "$root/usr/bin/$package" ] || fail "usr/bin/$package is not executable"
  gzip -t "$root/usr/share/man/man1/$package.1.gz" || fail "$package.1.gz is no gzip file"

  doc="$root/usr/share/doc/$package"
  changelog_head=$(gzip -dc "$doc/changelog.gz" | head -n 1)
  [ "$changelog_head" = "$package ($version) unstable; urgency=medium" ] ||
    fail "$package: the changelog begins '$changelog_head'"
  grep -q '^Copyright: .* Zarvinek developers$' "$doc/copyright" ||
    fail "$package: the copyright file does not name Zarvinek developers"
  grep -q '^License: Expat$' "$doc/copyright" || fail "$package: the copyright file names no Expat licence"

  # lintian's errors and warnings fail the test; its notes for information
  # (hardening flags that a distributor's build adds) do not.
  if command -v lintian >/dev/null 2>&1; then
    if ! lintian --fail-on error,warning "$deb" >"$scratch/lintian-$package.log" 2>&1; then
      cat "$scratch/lintian-$package.log" >&2
      fail "lintian finds fault with $package"
    fi
  fi
done

case " $packages " in
  *" zarvinek "*)
    icon="$scratch/root-zarvinek/usr/share/icons/hicolor/32x32/apps/zarvinek.png"
    file_type=$(od -An -c -N 4 "$icon" | tr -d ' ')
    [ "$file_type" = "211PNG" ] || fail "the icon is no PNG file"
    ;;
esac

# The installed command line runs: its help, its version (the package's),
# and one real check with a good and a broken link.
check="$scratch/root-zarvinek-check/usr/bin/zarvinek-check"
# libcurl is loaded by the runs that check external links, not linked: a
# start without them does not wait for it and its libraries.
if readelf -d "$check" | grep -q 'NEEDED.*libcurl'; then
  fail "zarvinek-check links libcurl"
fi
help=$("$check" --help) || fail "zarvinek-check --help exited with $?"
case "$help" in
  *--follow*) ;;
  *) fail "zarvinek-check --help does not list its options: $help" ;;
esac
said=$("$check" --version) || fail "zarvinek-check --version exited with $?"
case "$said" in
  *"$version"*) ;;
  *) fail "zarvinek-check --version says '$said', the package is $version" ;;
esac

printf '<A HREF="good.htm">good</A>\n<IMG SRC=missing.gif>\n' >"$scratch/site/index.htm"
: >"$scratch/site/good.htm"
status=0
lines=$(cd "$scratch/site" && "$check" index.htm) || status=$?
[ $status -eq 1 ] || fail "a check with a broken link exited with $status, not 1"
[ "$lines" = "! index.htm (2): missing.gif" ] || fail "unexpected result lines: $lines"
# Its Czech catalogue is found where it was installed.
said=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=cs_CZ.UTF-8 "$check" 2>&1) || true
case "$said" in
  *"Nezadali jste"*) ;;
  *) fail "zarvinek-check does not speak Czech under LANG=cs_CZ.UTF-8: $said" ;;
esac

echo "package_test: $packages complete"
