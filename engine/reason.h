// Why a link got its verdict: a broken link's cause, or what an unchecked
// one is. The run and the external checker give one of these; the reports
// write its word, and the text lines a sentence made of it.
#pragma once

#include <string_view>

namespace zarvinek {

enum class Reason {
  kNone,  // the old run's verdicts, and every '*' and '#'
  // A local target.
  kMissing,
  kCaseDiffers,  // missing, but a file differs from it only in case
  kNotRegular,
  kNotReadable,
  kNoIndexFile,
  kDecodedSeparator,
  kLinkTooLong,  // over 2 MiB: not checked, and shown by its start
  kFragment,     // the target opens, but holds no place of the fragment's name
  // What a ':' is.
  kExternal,
  kRootUnknown,
  kExcluded,
  kIgnoredByPage,  // data-zarvinek-ignore, or between the comments that ask for it
  // An external URL: the status of its answer, or why none came.
  kHttpStatus,
  kRateLimited,
  kHostNotResolved,
  kConnectionRefused,
  kHostUnreachable,
  kCannotConnect,
  kTimedOut,
  kConnectionReset,
  kTransferFailed,
  kNoAnswer,
  kAnswerCutShort,
  kTooManyRedirects,
  kTlsNotVerified,
  kTlsHandshakeFailed,
  kUnsupportedScheme,
  kMalformedUrl,
  kBadAnswer,
  kHttp2Error,
  kNoCurl,
  kInterrupted,     // the check was stopped before the URL had an answer
  kPrivateAddress,  // not asked: it leads to a loopback, private or link-local address
  kOtherNetworkError,
  // The URL is ok, but its page is too long for its fragment to be looked
  // up (the text says so).
  kFragmentNotChecked,
};

/// The word that the machine reports give for `reason` ("missing",
/// "fragment", "case hint", ...); empty for kNone. An external URL's
/// reason is reported by the text that its check composed instead (it
/// names the status or the failure exactly); its word here is "network".
std::string_view ReasonWord(Reason reason);

/// Whether `reason` is about an external URL.
bool IsNetworkReason(Reason reason);

}  // namespace zarvinek
