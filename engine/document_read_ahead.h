// What the walk of a default-mode run asks of whatever reads documents
// ahead of it: the documents it names, and each document's scan as it
// comes to it. With --jobs 1 nothing reads ahead (`NoReadAhead`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/check_options.h"
#include "engine/html_scanner.h"
#include "engine/link_class.h"
#include "platform/file_system.h"

namespace zarvinek {

/// What the scan of a document found, in the order the scanner found it:
/// each link that gets a verdict, with its resolved target. A link that
/// begins with '/' and is not checked gets no verdict and is left out.
struct PreparedDocument {
  struct Link {
    std::uint32_t linkOffset = 0;  // into `bytes`
    std::uint32_t linkLength = 0;
    std::uint32_t targetOffset = 0;  // kTarget only
    std::uint32_t targetLength = 0;
    LineNumber line = 0;
    LinkColumns columns;  // when the run counts them
    LinkContext context = 0;
    LinkClass kind = LinkClass::kTarget;  // never kIgnored
  };

  FileVersion version;  // of the file as it was read
  std::string bytes;    // every link's value and target, end to end
  std::vector<Link> links;

  std::string_view LinkOf(const Link& link) const {
    return std::string_view(bytes).substr(link.linkOffset, link.linkLength);
  }
  std::string_view TargetOf(const Link& link) const {
    return std::string_view(bytes).substr(link.targetOffset, link.targetLength);
  }
  std::size_t MemoryUse() const { return bytes.capacity() + links.capacity() * sizeof(Link); }
};

/// Documents read ahead of the walk, asked once per document (never per
/// link). For the walk's thread only.
class DocumentReadAhead {
 public:
  virtual ~DocumentReadAhead() = default;

  /// How many documents may be read at once ahead of the walk: the walk
  /// names about as many ahead, and reads none itself in the meantime
  /// when there are none.
  virtual std::size_t workers() const = 0;

  /// Asks for the documents `paths` (with their depths) to be read before
  /// any that the readers found themselves.
  virtual void Request(const std::vector<std::pair<std::string_view, Depth>>& paths) = 0;

  /// The scan of the document at `path` when one was read ahead and still
  /// holds; null when the walk is to read the document itself.
  virtual std::unique_ptr<PreparedDocument> Take(std::string_view path) = 0;
};

/// Nothing read ahead: the walk reads every document itself.
class NoReadAhead final : public DocumentReadAhead {
 public:
  std::size_t workers() const override { return 0; }
  void Request(const std::vector<std::pair<std::string_view, Depth>>&) override {}
  std::unique_ptr<PreparedDocument> Take(std::string_view) override { return nullptr; }
};

}  // namespace zarvinek
