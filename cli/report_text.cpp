/*
 * Turns paths, link texts and reasons into the UTF-8 wording of the reports; passwords are masked
 * on the raw bytes, before the conversion.
 */
#include "cli/report_text.h"

#include "cli/verdict_reason.h"
#include "engine/web/url_passwords.h"
#include "platform/codepage.h"

namespace zarvinek {

std::string PathForReport(std::string_view path, std::string_view workingDirectory) {
  if (!workingDirectory.empty() && path.starts_with(workingDirectory)) {
    // Only a rest that begins with a slash lies below the directory: with `/a/b`, `/a/b/c.html`
    // becomes `c.html` and `/a/bc.html` stays whole.
    std::string_view rest = path.substr(workingDirectory.size());
    if (workingDirectory == "/")
      path = rest;
    else if (rest.starts_with('/'))
      path = rest.substr(1);
  }
  while (path.starts_with("./") && path.size() > 2)
    path.remove_prefix(2);
  return DisplayToUtf8(path);
}

std::string ReportText(std::string_view bytes) {
  std::string masked;
  if (web::MaskUrlPasswords(bytes, masked))
    return DisplayToUtf8(masked);
  return DisplayToUtf8(bytes);
}

std::string BrokenReason(const LinkVerdict& verdict) {
  if (verdict.reason == Reason::kNone)
    return "cannot be opened";
  return DisplayToUtf8(ReportedReason(verdict));
}

}  // namespace zarvinek
