/*
 * Looks up the program's messages through gettext, with the English text itself as the key, and
 * fills in their values. The plain and plural lookups return formats; the functions that return
 * strings have these filled in. UseUsersLanguage has to run before any lookup that is to be
 * translated.
 */
#include "cli/language.h"

#include <libintl.h>

#include <climits>
#include <cstdint>

#include "platform/message_catalog.h"

#ifndef ZARVINEK_LOCALE_DIR
#define ZARVINEK_LOCALE_DIR "/usr/share/locale"
#endif

namespace zarvinek {

void UseUsersLanguage() {
  UseMessageCatalog(kMessageDomain, ZARVINEK_LOCALE_DIR);
}

const char* Translated(const char* english) {
  return dgettext(kMessageDomain, english);
}

// A negative count also takes one million, so that it does not wrap around to some arbitrary
// unsigned value.
const char* TranslatedPlural(const char* one, const char* many, Count n) {
  // gettext takes an unsigned long: a count beyond it takes the form of
  // many, as every large count does.
  unsigned long count = n < 0 || static_cast<std::uint64_t>(n) > ULONG_MAX
                            ? 1000000UL
                            : static_cast<unsigned long>(n);
  return dngettext(kMessageDomain, one, many, count);
}

std::string TranslatedText(const char* format, std::initializer_list<FormatArg> args) {
  std::string text;
  FormatText(text, Translated(format), args);
  return text;
}

std::string TranslatedMessage(const MessageText& message) {
  if (message.pluralFormat != nullptr)
    return message.In(TranslatedPlural(message.format, message.pluralFormat, message.count));
  return message.In(Translated(message.format));
}

std::string StatisticsText(const CheckTally& tally, bool webMode) {
  // Each variant is one whole catalogue entry, so changing a word here loses its translation until
  // the catalogue follows. The values must keep the order of the seven directives; the other
  // variant has an eighth, for '@'.
  if (webMode) {
    return TranslatedText(
        "documents processed: %d\n"
        "links found: %d\n"
        "deepest depth reached: %d\n"
        "\n"
        "Links that are ok (*): %d\n"
        "Broken links (!): %d\n"
        "Links into the same document (#): %d\n"
        "Links not checked (:): %d",
        {tally.documentsProcessed, tally.LinksFound(), tally.deepestDepth, tally.okCount,
         tally.brokenCount, tally.sameDocumentCount, tally.uncheckedCount});
  }
  return TranslatedText(
      "documents processed: %d\n"
      "links found: %d\n"
      "deepest depth reached: %d\n"
      "\n"
      "Links that are ok (*): %d\n"
      "Broken links (!): %d\n"
      "Links into the same document (#): %d\n"
      "Links not checked (:): %d\n"
      "Links checked before (@): %d",
      {tally.documentsProcessed, tally.LinksFound(), tally.deepestDepth, tally.okCount,
       tally.brokenCount, tally.sameDocumentCount, tally.uncheckedCount,
       tally.alreadyCheckedCount});
}

}  // namespace zarvinek
