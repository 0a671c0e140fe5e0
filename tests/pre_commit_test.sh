#!/bin/sh
# pre-commit runs the hook of .pre-commit-hooks.yaml on a small repository:
# a broken link fails it and names the link, a mended one passes. Offline:
# the hook repository is a local clone of this file, the program the build's.
#
# Usage: pre_commit_test.sh SOURCE_ROOT PROGRAM
set -eu
source_root=$1
program=$2
command -v pre-commit > /dev/null || { echo "pre-commit is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PRE_COMMIT_HOME="$work/cache" HOME="$work" GIT_CONFIG_NOSYSTEM=1 LC_ALL=C
export PATH="$(dirname "$(realpath "$program")"):$PATH"
git config --global user.email test@example.org
git config --global user.name test
git config --global init.defaultBranch main

mkdir "$work/hooks"
cp "$source_root/.pre-commit-hooks.yaml" "$work/hooks/"
git -C "$work/hooks" init -q
git -C "$work/hooks" add .pre-commit-hooks.yaml
git -C "$work/hooks" commit -qm hooks
rev=$(git -C "$work/hooks" rev-parse HEAD)

site="$work/site"
mkdir -p "$site/docs"
cd "$site"
git init -q
cat > .pre-commit-config.yaml <<YAML
repos:
  - repo: $work/hooks
    rev: $rev
    hooks:
      - id: zarvinek-check
YAML
printf '<a href="docs/guide.html">guide</a>\n<a href="docs/gone.html">gone</a>\n' > index.html
printf '<a href="../index.html#top">back</a>\n' > docs/guide.html
printf 'not a page: <a href="nowhere.html">\n' > notes.txt
git add -A

if pre-commit run --all-files > "$work/out" 2>&1; then
  cat "$work/out"; echo "FAIL: a broken link passed"; exit 1
fi
grep -q '! index.html (2): docs/gone.html' "$work/out" ||
  { cat "$work/out"; echo "FAIL: the broken link is not named"; exit 1; }
grep -q 'nowhere' "$work/out" && { cat "$work/out"; echo "FAIL: a text file was checked"; exit 1; }

sed -i 's/gone.html/guide.html/' index.html
git add -A
pre-commit run --all-files > "$work/out" 2>&1 ||
  { cat "$work/out"; echo "FAIL: the mended site did not pass"; exit 1; }
echo "pre-commit: a broken link fails the hook, a mended site passes"
