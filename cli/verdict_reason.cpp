#include "cli/verdict_reason.h"

namespace zarvinek {
namespace {

// The fragment of a link, as written: what follows its first '#'.
std::string_view FragmentOf(std::string_view link) {
  std::size_t hash = link.find('#');
  return hash == std::string_view::npos ? std::string_view() : link.substr(hash + 1);
}

std::string Joined(std::string_view words, std::string_view name) {
  std::string text(words);
  text += name;
  return text;
}

}  // namespace

std::string ReasonText(const LinkVerdict& verdict) {
  switch (verdict.reason) {
    case Reason::kNone:
      return {};
    case Reason::kMissing:
      return Joined("missing: ", verdict.target);
    case Reason::kCaseDiffers:
      return "exists as " + std::string(verdict.reasonDetail) + " (case differs)";
    case Reason::kNotRegular:
      return Joined("not a regular file: ", verdict.target);
    case Reason::kNotReadable:
      return Joined("not readable: ", verdict.target);
    case Reason::kNoIndexFile:
      return Joined("directory without an index file: ", verdict.target);
    case Reason::kDecodedSeparator:
      return "an encoded / or \\ (%2F, %5C) in the path names no file";
    case Reason::kFragment: {
      std::string text = "no id \"" + std::string(FragmentOf(verdict.link)) + "\" in " +
                         std::string(verdict.target);
      if (!verdict.reasonDetail.empty())
        text += " (did you mean \"" + std::string(verdict.reasonDetail) + "\"?)";
      return text;
    }
    case Reason::kExternal:
      return "external, not checked";
    case Reason::kRootUnknown:
      return "from the root: not checked without --root-dir";
    case Reason::kExcluded:
      return "excluded by --exclude '" + std::string(verdict.reasonDetail) + "'";
    case Reason::kHttpStatus:
    case Reason::kRateLimited: {
      // "HTTP 404 Not Found" reads "404 Not Found" after a link.
      std::string_view text = verdict.reasonDetail;
      if (text.starts_with("HTTP "))
        text.remove_prefix(5);
      return std::string(text);
    }
    default:
      return std::string(verdict.reasonDetail.empty() ? ReasonWord(verdict.reason)
                                                      : verdict.reasonDetail);
  }
}

std::string_view ReportedReason(const LinkVerdict& verdict) {
  if (IsNetworkReason(verdict.reason) && !verdict.reasonDetail.empty())
    return verdict.reasonDetail;
  return ReasonWord(verdict.reason);
}

}  // namespace zarvinek
