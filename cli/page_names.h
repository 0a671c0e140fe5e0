// Which FILEs name no HTML page: a README.md or a picture given by mistake
// is named in a message instead of being read as a page.
#pragma once

#include <string_view>

namespace zarvinek {

/// Whether the name of `path` ends in the extension of a kind of file that
/// is never an HTML page: text and markup of other kinds (.md, .rst,
/// .txt), pictures, style sheets, scripts, data and archives. Any other
/// name (.html, .htm, .php, no extension at all) may be a page.
bool NamesNoPage(std::string_view path);

}  // namespace zarvinek
