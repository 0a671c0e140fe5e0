// The language of a program's messages: gettext's catalogues, chosen by the
// user's locale.
#pragma once

namespace zarvinek {

/// Makes gettext give the messages of `domain` in the language of the
/// user's messages (LC_ALL, then LC_MESSAGES, then LANG; GNU's LANGUAGE
/// too) and in UTF-8, from the catalogues of the program's own tree
/// (share/locale beside the directory of the running program), or else of
/// `installedDirectory`. A language whose locale is not installed on the
/// system is still used when its catalogue is there. Only the messages
/// change: numbers, sorting and the reading of bytes stay those of "C".
/// Call once, at the start of `main`.
void UseMessageCatalog(const char* domain, const char* installedDirectory);

}  // namespace zarvinek
