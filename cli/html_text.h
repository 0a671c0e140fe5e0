// Text in HTML and XML: the characters that markup reads escaped.
#pragma once

#include <string>
#include <string_view>

namespace zarvinek {

/// `text` (UTF-8) as the text of an element or the value of a quoted
/// attribute: '&', '<', '>', '"' and '\'' as references, and the control
/// characters that XML 1.0 does not allow as U+FFFD.
std::string HtmlText(std::string_view text);

}  // namespace zarvinek
