// zarvinek-check's messages in the user's language: English as written
// here, or the translation that the catalogue (po/) holds for it.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/check_options.h"
#include "engine/message_text.h"
#include "engine/text_format.h"

namespace zarvinek {

/// The catalogue's domain, also the name of its file.
inline constexpr const char* kMessageDomain = "zarvinek-check";

/// Chooses the language of the messages from the user's locale; `main`
/// calls it once. Until then (in tests) every message is English.
void UseUsersLanguage();

/// Marks `english` as a message of the catalogue where it is not
/// translated at once (a format kept for Translated later).
constexpr const char* MessageToTranslate(const char* english) {
  return english;
}

/// `english`, or its translation into the user's language (UTF-8).
const char* Translated(const char* english);

/// `one` or `many`, as the count `n` takes, or their translation in the
/// form that the user's language gives `n`.
const char* TranslatedPlural(const char* one, const char* many, Count n);

/// `format` translated, with FormatText's directives filled from `args`.
std::string TranslatedText(const char* format, std::initializer_list<FormatArg> args);

/// A message that the engine composed, in the user's language.
std::string TranslatedMessage(const MessageText& message);

/// The statistics after the result lines: the counters of `tally`, with the
/// count of '@' unless the run was made in web mode, which gives none.
/// Under a Czech locale the very text of the window's statistics box.
std::string StatisticsText(const CheckTally& tally, bool webMode);

}  // namespace zarvinek
