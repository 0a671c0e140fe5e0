// The passwords that URLs may carry ("http://jana:heslo@example.org/"),
// kept out of everything the program shows or stores: a result line, a
// report or a cache is read by others than the one who wrote the link.
#pragma once

#include <string>
#include <string_view>

namespace zarvinek::web {

/// The text that stands for a password.
inline constexpr std::string_view kMaskedPassword = "***";

/// Writes `text` into `masked` with the password of every URL in it (after
/// "//" or "\\" at the start, after ':' or after a space or quote, up to the
/// last '@' of the authority, the part after the user name's ':') written
/// as "***": "http://jana:***@example.org/". The user name stays, so that
/// the reader still sees whose the link is. Returns false, and leaves
/// `masked` alone, when `text` holds no password (as nearly every text:
/// one without "//" before an '@' is passed over at once).
bool MaskUrlPasswords(std::string_view text, std::string& masked);

/// `text` with its passwords masked.
std::string WithUrlPasswordsMasked(std::string_view text);

}  // namespace zarvinek::web
