#!/bin/sh
# Builds the Debian package from a finished build tree, unpacks it into a
# scratch root with dpkg -x and checks what a user would get: exactly the
# files below, a control record with real dependencies, and programs that
# run from where the package puts them.
# Usage: package_test.sh BUILD_DIR SCRATCH_DIR
set -eu
build=$1
scratch=$2

fail() {
  echo "package_test: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root" "$scratch/site"

# CPack writes into the scratch directory, so a test run leaves the build
# tree's own package alone.
if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack failed"
fi
set -- "$scratch"/out/zarvinek_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one zarvinek_*.deb in $scratch/out, found: $*"
deb=$1

# The control record.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = zarvinek ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = web ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6widgets6 fonts-dejavu-core; do
  case ", $depends," in
    *", $library "* | *", $library,"*) ;;
    *) fail "Depends lacks $library: $depends" ;;
  esac
done
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends is '$(field Recommends)'"

# Exactly these files, nothing more (directories aside).
dpkg -x "$deb" "$scratch/root"
expected="./usr/bin/zarvinek
./usr/bin/zarvinek-check
./usr/share/applications/zarvinek.desktop
./usr/share/doc/zarvinek/README
./usr/share/icons/hicolor/32x32/apps/zarvinek.png
./usr/share/man/man1/zarvinek-check.1.gz
./usr/share/man/man1/zarvinek.1.gz"
actual=$(cd "$scratch/root" && find . ! -type d | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "expected:" >&2
  echo "$expected" >&2
  echo "found:" >&2
  echo "$actual" >&2
  fail "the package holds other files than expected"
fi
for program in zarvinek zarvinek-check; do
  [ -x "$scratch/root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
done
for page in zarvinek zarvinek-check; do
  gzip -t "$scratch/root/usr/share/man/man1/$page.1.gz" || fail "$page.1.gz is no gzip file"
done
file_type=$(od -An -c -N 4 "$scratch/root/usr/share/icons/hicolor/32x32/apps/zarvinek.png" | tr -d ' ')
[ "$file_type" = "211PNG" ] || fail "the icon is no PNG file"

# The installed command line runs: its help, its version (the package's),
# and one real check with a good and a broken link.
check="$scratch/root/usr/bin/zarvinek-check"
help=$("$check" --help) || fail "zarvinek-check --help exited with $?"
case "$help" in
  *--follow*) ;;
  *) fail "zarvinek-check --help does not list its options: $help" ;;
esac
version=$("$check" --version) || fail "zarvinek-check --version exited with $?"
case "$version" in
  *"$(field Version)"*) ;;
  *) fail "zarvinek-check --version says '$version', the package is $(field Version)" ;;
esac

printf '<A HREF="good.htm">good</A>\n<IMG SRC=missing.gif>\n' >"$scratch/site/index.htm"
: >"$scratch/site/good.htm"
status=0
lines=$(cd "$scratch/site" && "$check" index.htm) || status=$?
[ $status -eq 1 ] || fail "a check with a broken link exited with $status, not 1"
[ "$lines" = "! index.htm (2): missing.gif" ] || fail "unexpected result lines: $lines"

echo "package_test: $(basename "$deb") is complete"
