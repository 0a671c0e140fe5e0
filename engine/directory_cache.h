// The directory query of a check run, answered once per file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/probing_table.h"
#include "platform/file_system.h"

namespace zarvinek {

struct DocumentEntry;

/// A file system in front of another that asks it the kind of a path (the
/// directory query among them) the first time a run meets the file, and
/// answers from memory after that: the links of a site lead to the same
/// files again and again, and each question to the disk costs more than all
/// the rest of a link's check. Every other question passes straight through.
///
/// A file is known by what the kernel would resolve, not by the spelling of
/// its path: `s1/../s2/p.html` and `s3/../s2/p.html` are one question. Empty
/// and `.` components are dropped where a component follows them, and a
/// `..` takes back the component before it only when that names a real
/// directory (no symbolic link, which `..` would leave through its target)
/// that can be searched; after anything else (`missing/..`, `page.html/..`,
/// `link/..`) the path is asked of the kernel as written, so the answer is
/// the kernel's for every spelling. Whether a directory is real is asked
/// once per directory, with the same key. A path longer than the kernel
/// takes names nothing to it, however short its key: it is asked as
/// written, every time.
///
/// The run takes the file system as it stands when it first asks; a
/// directory made or removed during the run is not seen again under a path
/// already asked.
///
/// The paths are kept end to end in large blocks and found through an index
/// of 24-byte slots (open addressing), so that a site of a million paths
/// costs little beyond the bytes of its paths and no allocation per path.
///
/// The same slots serve the run's document list (`DocumentOf`): the
/// resolved target of a link is, as a rule, the very path whose kind was
/// just asked, so the slot found for that question also tells which entry
/// of the list has exactly that path, and a link costs one hash and one
/// probe instead of two of each in two tables far apart in memory.
/// One per run; single-threaded; `files` must outlive it.
class DirectoryCache final : public ForwardingFileSystem {
 public:
  explicit DirectoryCache(FileSystem& files) : ForwardingFileSystem(files) {}

  FileKind KindOf(std::string_view path) override;

  /// Opens `path` without asking its kind again when the run has found it
  /// a regular file (`OpenKnownRegularFile`); the answer is the same.
  std::unique_ptr<ReadableFile> OpenForReading(std::string_view path) override;
  /// The open test, which takes the kind that the run asked of `path`: a
  /// regular file is only opened, and another kind, asked by the last
  /// question that went to the file system, fails at once (nothing can have
  /// changed since: the test comes right after the directory query of the
  /// same link). The answer is the one that asking afresh gives.
  bool CanOpenForReading(std::string_view path) override;

  /// The path under which `path` is asked and kept: the kernel resolves it
  /// to the same file as `path`. Asks the file system whether directories
  /// are real where a `..` follows them. For tests.
  std::string KeyOf(std::string_view path);

  class DocumentPlace;
  /// Where the run keeps the document entry whose path is byte for byte
  /// `path`: empty until the run puts an entry there. Unrelated to the
  /// kind of `path`, which is asked of no one here. Empty and not `usable`
  /// for a path that no slot holds (empty, too long, with a zero byte).
  /// The place stays valid until the next call of `KindOf`, `IsDirectory`
  /// or `DocumentOf`.
  DocumentPlace DocumentOf(std::string_view path);

 private:
  // What a slot knows about its path; the two answers are asked apart.
  enum Flags : std::uint8_t {
    kKindKnown = 1 << 0,
    kRealKnown = 1 << 1,  // whether the path is a real, searchable directory
    kReal = 1 << 2,
    kDocumentToBeScanned = 1 << 3,  // `document` was seen marked to be scanned
  };
  struct Slot {
    const char* path = nullptr;         // null: the slot is free
    DocumentEntry* document = nullptr;  // the list's entry of exactly this path
    std::uint32_t hash = 0;
    std::uint32_t length : 24 = 0;
    std::uint32_t flags : 4 = 0;
    std::uint32_t kind : 4 = 0;
    bool IsFree() const { return path == nullptr; }
    std::uint64_t Hash() const { return hash; }
  };
  static constexpr std::size_t kLongestKey = (1u << 24) - 1;

  void BuildKey(std::string_view path);
  bool IsRealDirectory(std::string_view key);
  Slot& SlotOf(std::string_view key);
  static bool Fits(std::string_view path);
  const char* CopyIntoBlock(std::string_view path);
  /// The kind kept for exactly `path` (no key is built for it), or null
  /// when none is; `fresh` tells whether it was the last question to go to
  /// the file system. Adds no slot, so a DocumentPlace stays valid.
  const Slot* KnownSlotOf(std::string_view path, bool& fresh) const;

  std::string key_;          // the key being built; reused from path to path
  std::string dotQuestion_;  // "KEY/." for the question whether KEY is searchable
  ProbingTable<Slot> slots_{1024};
  Slot* lastSlot_ = nullptr;  // the slot that SlotOf gave last; valid until it runs again
  std::string freshKey_;      // the key of the last KindOf that the file system answered,
                              // until KindOf answers from memory
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockLeft_ = 0;  // free bytes at the end of the last block
  char* blockEnd_ = nullptr;   // where the free bytes begin

 public:
  /// The slot's document entry, and whether the entry was seen marked to be
  /// scanned, which it then stays: an entry is never unmarked during a run,
  /// so a link that leads to it need not look at the entry again.
  class DocumentPlace {
   public:
    explicit DocumentPlace(Slot* slot) : slot_(slot) {}
    bool usable() const { return slot_ != nullptr; }
    DocumentEntry* entry() const { return slot_ != nullptr ? slot_->document : nullptr; }
    bool knownToBeScanned() const {
      return slot_ != nullptr && (slot_->flags & kDocumentToBeScanned) != 0;
    }
    /// REQUIRES: `usable()`.
    void Set(DocumentEntry* entry) { slot_->document = entry; }
    /// REQUIRES: `usable()`, and the entry is marked to be scanned.
    void NoteToBeScanned() { slot_->flags |= kDocumentToBeScanned; }

   private:
    Slot* slot_;
  };
};

}  // namespace zarvinek
