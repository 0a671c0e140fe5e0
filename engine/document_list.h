// The documents of one check run, in the order in which the run visits them:
// the files the user added and every link target met while the run went on.
//
// The list is the run's work queue and its memory of targets already met.
// Entries are added behind `insertionPoint` and released all at once by
// `EmptyDocumentList`; an entry recorded without being scanned may move
// once, behind `insertionPoint`, when a followed link reaches it later
// (`PromoteDocument`). Single-threaded.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check_options.h"
#include "engine/probing_table.h"

namespace zarvinek {

struct DocumentEntry {
  /// The run hands the document to the scanner; when clear, the entry only
  /// records a target that was met (an image, a broken link, a document
  /// that is not followed).
  bool toBeScanned = false;
  /// Whether the entry's own path passed its open test when the run
  /// recorded it, so that a followed link that reaches it later scans it
  /// without asking the disk again. Nothing when the test was of another
  /// path: a target written with '\', whose entry holds '/' in its place.
  /// True for the documents that the user added.
  std::optional<bool> opened = true;
  /// The run has asked its workers to scan the document ahead of the walk.
  bool requestedAhead = false;
  /// The entry's own copy of the path, every '\' turned into '/'.
  std::string path;
  /// 0 for a document the user added; otherwise the depth of the document
  /// in which the link was found, plus 1.
  Depth depth = 0;
  /// The following entry, or null at the end. Not owned: the list owns every
  /// entry.
  DocumentEntry* next = nullptr;
  /// The entry before, or null for `head`; lets an entry leave its place
  /// without a walk.
  DocumentEntry* previous = nullptr;
};

/// Owns its entries; pointers to entries stay valid until the list is
/// emptied. Besides the linked entries it keeps an index of the paths folded
/// to capitals, so that a lookup costs the same at any size while the order
/// of entries, the duplicate rule and both comparisons stay those of a walk
/// over the whole list.
class DocumentList final {
 public:
  DocumentList() = default;
  DocumentList(const DocumentList&) = delete;
  DocumentList& operator=(const DocumentList&) = delete;

  DocumentEntry* head = nullptr;
  /// The entry that the check run is processing; moved by the run only.
  DocumentEntry* current = nullptr;
  /// The entry behind which `AddDocument` links the next new entry.
  DocumentEntry* insertionPoint = nullptr;

  std::size_t size() const { return entries_.size(); }
  /// The entries marked to be scanned, the scanned ones included: counted
  /// as they are marked, so that asking costs nothing at any size.
  std::size_t toBeScannedCount() const { return toBeScannedCount_; }

 private:
  friend bool AddDocument(DocumentList&, std::string_view, bool, Depth, Depth, CheckTally*, bool);
  friend DocumentEntry* FindDocumentEntry(DocumentList&, std::string_view, bool);
  friend bool FindDocument(const DocumentList&, std::string_view, bool);
  friend bool EmptyDocumentList(DocumentList&);
  friend void PromoteDocument(DocumentList&, DocumentEntry&, Depth, CheckTally*);

  DocumentEntry* Lookup(std::string_view path, bool caseSensitive, std::uint64_t foldedHash) const;
  void Index(DocumentEntry* entry, std::uint64_t foldedHash);

  struct Slot {
    std::uint64_t hash = 0;
    DocumentEntry* entry = nullptr;  // null: the slot is free
    bool IsFree() const { return entry == nullptr; }
    std::uint64_t Hash() const { return hash; }
  };

  std::deque<DocumentEntry> entries_;  // a deque keeps entries where they are
  std::size_t toBeScannedCount_ = 0;
  ProbingTable<Slot> index_{64};
};

/// `path` as an entry keeps it, and as the walk opens it: every '\' turned
/// into '/'.
std::string EntryPath(std::string_view path);

/// Makes `list` empty, with `head`, `current` and `insertionPoint` null.
/// Always succeeds.
bool CreateDocumentList(DocumentList& list);

/// Enters `path` into the list, in this order of checks: a depth beyond a
/// `depthLimit` other than -1 is refused with nothing changed; the tally's
/// `deepestDepth` is raised (also for a duplicate); the copy gets '/' for
/// every '\'; a path the list already holds (under `caseSensitive`) is
/// refused; the new entry is linked behind `insertionPoint` (or becomes the
/// only entry, with all three pointers on it) and `insertionPoint` moves
/// onto it. Returns true when the document was entered. `tally` may be null.
bool AddDocument(DocumentList& list, std::string_view path, bool caseSensitive, Depth depth,
                 Depth depthLimit, CheckTally* tally, bool toBeScanned);

/// True when an entry's path equals `path`: byte for byte when
/// `caseSensitive`, otherwise with only the ASCII letters a-z folded to
/// capitals. `path` is compared as given ('\' is not converted).
bool FindDocument(const DocumentList& list, std::string_view path, bool caseSensitive);

/// The entry that `FindDocument` would find, or null.
DocumentEntry* FindDocumentEntry(DocumentList& list, std::string_view path, bool caseSensitive);

/// Marks `entry`, which the list holds unmarked, to be scanned at `depth`,
/// as if it had just been added: it leaves its place and is linked behind
/// `insertionPoint` (at the end when that is null), which moves onto it; an
/// entry that is the insertion point stays where it is. The tally's
/// `deepestDepth` is raised to `depth` when it is smaller. The entry keeps
/// its path. `tally` may be null.
/// REQUIRES: `entry` is in `list`, not to be scanned, and not `current`.
void PromoteDocument(DocumentList& list, DocumentEntry& entry, Depth depth, CheckTally* tally);

/// Releases every entry with its path; the list is then empty. Always
/// succeeds.
bool EmptyDocumentList(DocumentList& list);

}  // namespace zarvinek
