// The pages of a site on disk: what a directory given to a web run stands
// for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/message_text.h"
#include "platform/file_system.h"

namespace zarvinek::web {

/// True when `path` ends in ".html", ".htm" or ".xhtml" (ASCII letters in
/// any case): a page that a browser would show as HTML.
bool HasHtmlExtension(std::string_view path);

/// True when `path` ends in ".md" or ".markdown" (ASCII letters in any
/// case): a page in Markdown, which a code host shows as HTML.
bool HasMarkdownExtension(std::string_view path);

/// A page whose links a run reads: HTML or Markdown.
bool HasPageExtension(std::string_view path);

/// Appends to `pages` every page (HasPageExtension) below `directory` that
/// is a regular file, or a symbolic link to one, sorted by path in byte
/// order. Symbolic links to directories are not followed, so no loop of
/// links can make the walk endless. Each path is `directory` joined to the
/// names below it with '/' ("." gives the names alone). A directory that
/// cannot be read is reported in `errors`, and the walk goes on.
void ListSitePages(FileSystem& files, std::string_view directory, std::vector<std::string>& pages,
                   std::vector<MessageText>& errors);

/// `directory` and `name` joined with one '/': "." and "" give `name`
/// alone, and a `directory` that ends with '/' gets no second one.
std::string JoinPath(std::string_view directory, std::string_view name);

}  // namespace zarvinek::web
