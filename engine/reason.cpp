/*
 * Maps a reason to the fixed word for the reports and tells network reasons from the rest; both
 * functions depend only on the enumerator passed in.
 */
#include "engine/reason.h"

namespace zarvinek {

std::string_view ReasonWord(Reason reason) {
  // An enumerator without its own case falls to "network", so a new local reason needs a case
  // here.
  switch (reason) {
    case Reason::kNone:
      return {};
    case Reason::kMissing:
      return "missing";
    case Reason::kCaseDiffers:
      return "case hint";
    case Reason::kNotRegular:
      return "not a regular file";
    case Reason::kNotReadable:
      return "not readable";
    case Reason::kNoIndexFile:
      return "directory without an index file";
    case Reason::kDecodedSeparator:
      return "decoded separator";
    case Reason::kLinkTooLong:
      return "link over 2 MiB";
    case Reason::kFragment:
      return "fragment";
    case Reason::kExternal:
      return "external";
    case Reason::kRootUnknown:
      return "no root directory";
    case Reason::kExcluded:
      return "excluded";
    case Reason::kIgnoredByPage:
      return "ignored by the page";
    case Reason::kNoCurl:
      return "not checked: libcurl could not be loaded";
    default:
      return "network";
  }
}

bool IsNetworkReason(Reason reason) {
  // Relies on the enum's order: everything from kHttpStatus on counts, kNoCurl included, while
  // kExternal stands before it and doesn't.
  return reason >= Reason::kHttpStatus;
}

}  // namespace zarvinek
