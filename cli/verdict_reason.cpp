/*
 * Turns the reason held in a verdict into text in three forms: a full remark, a shorter one for
 * places that already name the target, and the word or detail that reports give. The short form
 * words only those cases whose full text would repeat the target, and hands the rest to the full
 * one.
 */
#include "cli/verdict_reason.h"

#include "cli/language.h"

namespace zarvinek {
namespace {

// The fragment of a link, as written: what follows its first '#'.
std::string_view FragmentOf(std::string_view link) {
  // Only the first '#' separates: "a.html#b#c" gives "b#c". A link without one gives an empty
  // view, not the whole link.
  std::size_t hash = link.find('#');
  return hash == std::string_view::npos ? std::string_view() : link.substr(hash + 1);
}

}  // namespace

std::string ReasonText(const LinkVerdict& verdict) {
  switch (verdict.reason) {
    case Reason::kNone:
      return {};
    case Reason::kMissing:
      return TranslatedText("missing: %s", {verdict.target});
    case Reason::kCaseDiffers:
      return TranslatedText("exists as %s (case differs)", {verdict.reasonDetail});
    case Reason::kNotRegular:
      return TranslatedText("not a regular file: %s", {verdict.target});
    case Reason::kNotReadable:
      return TranslatedText("not readable: %s", {verdict.target});
    case Reason::kNoIndexFile:
      return TranslatedText("directory without an index file: %s", {verdict.target});
    case Reason::kDecodedSeparator:
      return Translated("an encoded slash or backslash in the path names no file");
    case Reason::kLinkTooLong:
      return Translated("a link over 2 MiB, which no browser follows");
    case Reason::kFragment:
      if (verdict.reasonDetail.empty())
        return TranslatedText("no id \"%s\" in %s", {FragmentOf(verdict.link), verdict.target});
      return TranslatedText("no id \"%s\" in %s (did you mean \"%s\"?)",
                            {FragmentOf(verdict.link), verdict.target, verdict.reasonDetail});
    case Reason::kExternal:
      return Translated("external, not checked");
    case Reason::kRootUnknown:
      return Translated("from the root: not checked without --root-dir");
    case Reason::kExcluded:
      return TranslatedText("excluded by --exclude '%s'", {verdict.reasonDetail});
    case Reason::kIgnoredByPage:
      return Translated("ignored by the page");
    case Reason::kHttpStatus:
    case Reason::kRateLimited: {
      // "HTTP 404 Not Found" reads "404 Not Found" after a link.
      std::string_view text = verdict.reasonDetail;
      // Only the view is shortened, so the verdict's detail keeps its prefix. A detail that starts
      // otherwise goes out whole.
      if (text.starts_with("HTTP "))
        text.remove_prefix(5);
      return std::string(text);
    }
    // A reason without a sentence of its own shows its detail, and its word when the detail is
    // empty.
    default:
      return std::string(verdict.reasonDetail.empty() ? ReasonWord(verdict.reason)
                                                      : verdict.reasonDetail);
  }
}

std::string ShortReasonText(const LinkVerdict& verdict) {
  switch (verdict.reason) {
    case Reason::kMissing:
      return Translated("missing");
    case Reason::kNotRegular:
      return Translated("not a regular file");
    case Reason::kNotReadable:
      return Translated("not readable");
    case Reason::kNoIndexFile:
      return Translated("directory without an index file");
    case Reason::kFragment:
      if (verdict.reasonDetail.empty())
        return Translated("no such id");
      return TranslatedText("no such id (did you mean \"%s\"?)", {verdict.reasonDetail});
    default:
      return ReasonText(verdict);
  }
}

// The detail comes back as a view, not a copy, so the text behind the verdict must outlive the use
// of the result.
std::string_view ReportedReason(const LinkVerdict& verdict) {
  if (IsNetworkReason(verdict.reason) && !verdict.reasonDetail.empty())
    return verdict.reasonDetail;
  return ReasonWord(verdict.reason);
}

}  // namespace zarvinek
