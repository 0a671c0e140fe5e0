#!/bin/sh
# Fails when a message of zarvinek-check (cli/'s, and the engine's marked
# with EnglishMessage) is missing from the template
# po/zarvinek-check.pot (or the template holds one that is gone), or has no
# translation in a catalogue, or a translation's directives differ from its
# message's. po/update-template mends the first; the others need a
# translator.
#
# Usage: messages_test.sh SOURCE_ROOT
set -eu
root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$root"
engine_sources=$(grep -l -E 'English(Plural)?Message\(' engine/*.cpp engine/web/*.cpp)
xgettext --keyword=Translated --keyword=TranslatedText --keyword=MessageToTranslate \
  --keyword=TranslatedPlural:1,2 --keyword=EnglishMessage --keyword=EnglishPluralMessage:1,2 \
  --add-comments=TRANSLATORS: \
  --from-code=UTF-8 --package-name=zarvinek-check -o "$scratch/now.pot" cli/*.cpp $engine_sources
status=0
if ! msgcmp --use-untranslated po/zarvinek-check.pot "$scratch/now.pot" ||
   ! msgcmp --use-untranslated "$scratch/now.pot" po/zarvinek-check.pot; then
  echo "po/zarvinek-check.pot is not the messages of cli/: run po/update-template"
  status=1
fi
for catalogue in po/*.po; do
  if ! msgcmp "$catalogue" "$scratch/now.pot"; then
    echo "$catalogue: a message above has no translation"
    status=1
  fi
  if ! msgfmt --check -o /dev/null "$catalogue"; then
    echo "$catalogue: a translation above does not match its message"
    status=1
  fi
  if grep -q '^#, fuzzy' "$catalogue"; then
    echo "$catalogue: a translation is marked fuzzy"
    status=1
  fi
done
exit $status
