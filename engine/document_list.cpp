/*
 * Keeps each document entry in three structures at once: a deque that owns it, a doubly linked
 * chain that gives the visiting order, and a hash index that finds it by path. Adding a path
 * normalizes it, hashes it and looks it up, and only a path not yet held is stored, indexed and
 * linked in. Promotion relinks an entry in the chain but leaves deque and index alone, since
 * neither depends on order.
 */
#include "engine/document_list.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii_case.h"

namespace zarvinek {
namespace {

bool PathsEqual(std::string_view a, std::string_view b, bool caseSensitive) {
  return caseSensitive ? a == b : EqualFoldingAscii(a, b);
}

// The product carries bits upward only, so the shift feeds the high bits back into the low ones.
std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
  h ^= word;
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

// One hash serves both comparisons: it is taken over the path with a-z
// folded, so paths equal under either comparison hash alike.
std::uint64_t FoldedHash(std::string_view path) {
  // The length is part of the seed because the tail is padded with zeros: without it, a path and
  // the same path plus a zero byte could hash alike.
  std::uint64_t h = 0xCBF29CE484222325ull ^ path.size();
  std::size_t i = 0;
  for (; i + 8 <= path.size(); i += 8) {
    char folded[8];
    for (int k = 0; k < 8; ++k)
      folded[k] = FoldAsciiLetter(path[i + k]);
    std::uint64_t word;
    std::memcpy(&word, folded, 8);
    h = Mix(h, word);
  }
  // Takes the up to 7 bytes left over: an 11-byte path gives one full word and three bytes at
  // shifts 0, 8 and 16.
  std::uint64_t tail = 0;
  for (int shift = 0; i < path.size(); ++i, shift += 8) {
    tail |= std::uint64_t(static_cast<unsigned char>(FoldAsciiLetter(path[i]))) << shift;
  }
  return Mix(h, tail);
}

}  // namespace

DocumentEntry* DocumentList::Lookup(std::string_view path, bool caseSensitive,
                                    std::uint64_t foldedHash) const {
  // Equal hashes do not settle the match: `A.htm` and `a.htm` share one, and a case-sensitive list
  // may hold both.
  const Slot* slot = index_.Probe(foldedHash, [&](const Slot& candidate) {
    return candidate.hash == foldedHash && PathsEqual(candidate.entry->path, path, caseSensitive);
  });
  return slot ? slot->entry : nullptr;  // a free slot's entry is null
}

void DocumentList::Index(DocumentEntry* entry, std::uint64_t foldedHash) {
  index_.MakeRoomForOneMore();
  // Matches nothing, so the probe ends at a free slot; the caller must have ruled out a duplicate
  // first.
  Slot* slot = index_.Probe(foldedHash, [](const Slot&) { return false; });
  *slot = {foldedHash, entry};
  index_.CountFilled();
}

namespace {

// Links `entry`, which is in no chain, behind `insertionPoint`, or at the end
// when that is null (only after a walk has run off the end: there is no
// place to insert behind, so the entry goes to the end rather than through
// a null); `insertionPoint` then moves onto it.
void LinkBehindInsertionPoint(DocumentList& list, DocumentEntry& entry) {
  // Reached when promotion has just unlinked the only entry; `AddDocument` handles an empty list
  // itself, as it sets `current` too.
  if (list.head == nullptr) {
    list.head = list.insertionPoint = &entry;
    return;
  }
  DocumentEntry* before = list.insertionPoint;
  if (before == nullptr) {
    before = list.head;
    while (before->next != nullptr)
      before = before->next;
  }
  entry.previous = before;
  entry.next = before->next;
  if (entry.next != nullptr)
    entry.next->previous = &entry;
  before->next = &entry;
  // Successive additions thus keep their order: with A, C and the insertion point on A, adding B
  // and then D gives A, B, D, C.
  list.insertionPoint = &entry;
}

// Leaves `current` and `insertionPoint` untouched, so `entry` must be neither.
void Unlink(DocumentList& list, DocumentEntry& entry) {
  if (entry.previous != nullptr)
    entry.previous->next = entry.next;
  else
    list.head = entry.next;
  if (entry.next != nullptr)
    entry.next->previous = entry.previous;
  entry.previous = entry.next = nullptr;
}

}  // namespace

bool CreateDocumentList(DocumentList& list) {
  return EmptyDocumentList(list);
}

std::string EntryPath(std::string_view path) {
  std::string copy(path);
  std::replace(copy.begin(), copy.end(), '\\', '/');
  return copy;
}

bool AddDocument(DocumentList& list, std::string_view path, bool caseSensitive, Depth depth,
                 Depth depthLimit, CheckTally* tally, bool toBeScanned) {
  if (!WithinDepthLimit(depth, depthLimit))
    return false;
  if (tally != nullptr && tally->deepestDepth < depth)
    tally->deepestDepth = depth;

  std::string copy = EntryPath(path);
  std::uint64_t hash = FoldedHash(copy);
  if (list.Lookup(copy, caseSensitive, hash) != nullptr)
    return false;

  DocumentEntry& entry = list.entries_.emplace_back();
  entry.toBeScanned = toBeScanned;
  list.toBeScannedCount_ += toBeScanned ? 1 : 0;
  entry.path = std::move(copy);
  entry.depth = depth;
  list.Index(&entry, hash);

  if (list.head == nullptr) {
    list.head = list.current = list.insertionPoint = &entry;
  } else {
    LinkBehindInsertionPoint(list, entry);
  }
  return true;
}

bool FindDocument(const DocumentList& list, std::string_view path, bool caseSensitive) {
  return list.Lookup(path, caseSensitive, FoldedHash(path)) != nullptr;
}

DocumentEntry* FindDocumentEntry(DocumentList& list, std::string_view path, bool caseSensitive) {
  return list.Lookup(path, caseSensitive, FoldedHash(path));
}

void PromoteDocument(DocumentList& list, DocumentEntry& entry, Depth depth, CheckTally* tally) {
  // Must read the mark before the next line sets it, or the entry would go uncounted.
  list.toBeScannedCount_ += entry.toBeScanned ? 0 : 1;
  entry.toBeScanned = true;
  entry.depth = depth;
  if (tally != nullptr && tally->deepestDepth < depth)
    tally->deepestDepth = depth;
  // Going on would unlink the entry and then link it behind itself, a loop cut off from the chain.
  if (&entry == list.insertionPoint)
    return;
  Unlink(list, entry);
  LinkBehindInsertionPoint(list, entry);
}

bool EmptyDocumentList(DocumentList& list) {
  // The index points into the deque, so both are cleared together.
  list.entries_.clear();
  list.index_.Clear();
  list.toBeScannedCount_ = 0;
  list.head = list.current = list.insertionPoint = nullptr;
  return true;
}

}  // namespace zarvinek
