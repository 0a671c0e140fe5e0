#include "engine/document_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvinek {
namespace {

// Also checks that every back link mirrors its forward link.
std::vector<std::string> PathsInOrder(const DocumentList& list) {
  std::vector<std::string> paths;
  const DocumentEntry* before = nullptr;
  for (const DocumentEntry* e = list.head; e != nullptr; before = e, e = e->next) {
    EXPECT_EQ(e->previous, before) << "the entry before " << e->path;
    paths.push_back(e->path);
  }
  return paths;
}

// Slashes are changed before the duplicate check, so the second spelling meets the stored
// C:/WEB/INDEX.HTM and adds nothing.
TEST(DocumentListTest, BackslashesBecomeSlashesAndMakeADuplicate) {
  DocumentList list;
  EXPECT_TRUE(AddDocument(list, "C:\\WEB\\INDEX.HTM", false, 0, 0, nullptr, true));
  EXPECT_FALSE(AddDocument(list, "C:/WEB/INDEX.HTM", false, 0, 0, nullptr, true));
  EXPECT_EQ(PathsInOrder(list), std::vector<std::string>{"C:/WEB/INDEX.HTM"});
  // The path given to FindDocument is compared as it stands.
  EXPECT_TRUE(FindDocument(list, "C:/WEB/INDEX.HTM", true));
  EXPECT_FALSE(FindDocument(list, "C:\\WEB\\INDEX.HTM", true));
}

TEST(DocumentListTest, FirstEntryHoldsAllThreePointers) {
  DocumentList list;
  // The third argument picks the comparison for duplicates, true for exact and false for folded.
  // The limit of -1 accepts any depth, and the last argument becomes toBeScanned.
  ASSERT_TRUE(AddDocument(list, "a.htm", true, 0, -1, nullptr, true));
  EXPECT_EQ(list.head, list.current);
  EXPECT_EQ(list.head, list.insertionPoint);
  EXPECT_EQ(list.head->next, nullptr);
  EXPECT_TRUE(list.head->toBeScanned);
  EXPECT_EQ(list.head->depth, 0);
}

TEST(DocumentListTest, ComparisonModes) {
  struct Case {
    const char* held;
    const char* asked;
    bool foundExact;
    bool foundFolded;
  } cases[] = {
      {"C:/WEB/INDEX.HTM", "c:/web/index.htm", false, true},
      {"c:/web/index.htm", "C:/WEB/INDEX.HTM", false, true},
      {"C:/WEB/INDEX.HTM", "C:/WEB/INDEX.HTM", true, true},
      {"C:/WEB/INDEX.HTM", "C:/WEB/INDEX.HT", false, false},
      {"\xC8"
       "ESKY.HTM",
       "\xE8"
       "ESKY.HTM",
       false, false},  // Č and č never match
      {"\xC8"
       "esky.htm",
       "\xC8"
       "ESKY.HTM",
       false, true},                         // only a-z fold
      {"[x].htm", "{x}.htm", false, false},  // neighbours of the letters do not fold
      {"@.htm", "`.htm", false, false},
  };
  for (const Case& c : cases) {
    DocumentList list;
    ASSERT_TRUE(AddDocument(list, c.held, true, 0, -1, nullptr, false));
    EXPECT_EQ(FindDocument(list, c.asked, true), c.foundExact) << c.held << " / " << c.asked;
    EXPECT_EQ(FindDocument(list, c.asked, false), c.foundFolded) << c.held << " / " << c.asked;
    // The duplicate rule follows the same comparison.
    DocumentList again;
    AddDocument(again, c.held, true, 0, -1, nullptr, false);
    EXPECT_EQ(AddDocument(again, c.asked, false, 0, -1, nullptr, false), !c.foundFolded);
  }
}

// The results fix the order of the steps: the limit is tested first, then deepestDepth is raised,
// and only then is a duplicate turned away.
TEST(DocumentListTest, DepthLimitAndDeepestDepth) {
  DocumentList list;
  CheckTally tally;
  // A depth equal to the limit is still accepted: 2 passes under 2, while 3 does not.
  EXPECT_TRUE(AddDocument(list, "d2", false, 2, 2, &tally, false));
  EXPECT_EQ(tally.deepestDepth, 2);
  EXPECT_FALSE(AddDocument(list, "d3", false, 3, 2, &tally, false));
  EXPECT_EQ(tally.deepestDepth, 2) << "a refused depth leaves deepestDepth";
  EXPECT_FALSE(FindDocument(list, "d3", false));

  // A duplicate within the limit still raises deepestDepth.
  EXPECT_FALSE(AddDocument(list, "d2", false, 5, -1, &tally, false));
  EXPECT_EQ(tally.deepestDepth, 5);

  // No tally is needed for an add, and 1 << 20 shows that a depth may exceed 16 bits.
  for (Depth depth : {0, 1, 1000, 1 << 20}) {
    EXPECT_TRUE(AddDocument(list, "any" + std::to_string(depth), false, depth, -1, nullptr, false));
  }
  // Of the negative limits only -1 lifts the limit; against -2 even depth 0 is too deep.
  for (Depth limit : {-2, -32768}) {
    EXPECT_FALSE(AddDocument(list, "refused", false, 0, limit, &tally, false)) << limit;
  }
  EXPECT_TRUE(AddDocument(list, "added by the window", false, 0, 0, nullptr, true));
}

TEST(DocumentListTest, EmptyingAndStartingAgain) {
  DocumentList list;
  EXPECT_TRUE(EmptyDocumentList(list));
  EXPECT_EQ(list.head, nullptr);
  AddDocument(list, "a", false, 0, -1, nullptr, true);
  AddDocument(list, "b", false, 1, -1, nullptr, false);
  EXPECT_TRUE(EmptyDocumentList(list));
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.current, nullptr);
  EXPECT_EQ(list.insertionPoint, nullptr);
  EXPECT_FALSE(FindDocument(list, "a", false));
  // This b is accepted only if emptying forgot the earlier one for lookups too, not just in the
  // links.
  EXPECT_TRUE(AddDocument(list, "b", false, 0, -1, nullptr, true));
  EXPECT_EQ(list.head, list.current);
  EXPECT_EQ(list.head, list.insertionPoint);
  EXPECT_EQ(list.head->path, "b");
}

// The flag keeps an entry from being scanned but not from being recognised as known.
TEST(DocumentListTest, EntriesNotToBeScannedAreStillFound) {
  DocumentList list;
  AddDocument(list, "img.gif", false, 1, -1, nullptr, false);
  EXPECT_TRUE(FindDocument(list, "IMG.GIF", false));
  EXPECT_FALSE(list.head->toBeScanned);
}

TEST(DocumentListTest, ManyEntriesAllFoundUnderBothComparisons) {
  DocumentList list;
  for (int i = 0; i < 20000; ++i) {
    // All entries go in under the exact comparison, yet the lookups below must find them under the
    // folded one too.
    ASSERT_TRUE(
        AddDocument(list, "site/page" + std::to_string(i) + ".htm", true, 1, -1, nullptr, false));
  }
  for (int i = 0; i < 20000; i += 7) {
    std::string lower = "site/page" + std::to_string(i) + ".htm";
    std::string upper = "SITE/PAGE" + std::to_string(i) + ".HTM";
    EXPECT_TRUE(FindDocument(list, lower, true));
    EXPECT_FALSE(FindDocument(list, upper, true));
    EXPECT_TRUE(FindDocument(list, upper, false));
  }
  // The last number added is 19999, so this is the first path past the end.
  EXPECT_FALSE(FindDocument(list, "site/page20000.htm", false));
}

// Drives the walk as the check run does: `current` and `insertionPoint` move
// together onto `next` after each entry; documents found in an entry are
// added while it is current.
std::vector<std::string> Walk(
    DocumentList& list,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& links) {
  std::vector<std::string> visited;
  // insertionPoint stays where the adds left it, at the last starting document. What the first
  // entry finds therefore goes behind all the starting documents.
  list.current = list.head;
  while (list.current != nullptr) {
    DocumentEntry* entry = list.current;
    if (entry->toBeScanned) {
      visited.push_back(entry->path);
      for (const auto& [from, targets] : links) {
        if (from != entry->path)
          continue;
        for (const std::string& target : targets) {
          // Each add moves insertionPoint to the new entry, so targets keep the order in which
          // they are listed.
          AddDocument(list, target, false, entry->depth + 1, -1, nullptr, true);
        }
      }
    }
    // next is read only after the links are added, so documents just put behind this entry are
    // visited before older ones. At the end of the list both pointers become null.
    list.current = list.insertionPoint = list.current->next;
  }
  return visited;
}

TEST(DocumentListTest, VisitingOrderIsDepthFirstExceptForTheFirstEntry) {
  DocumentList list;
  for (const char* added : {"A", "B", "E"})
    AddDocument(list, added, false, 0, 0, nullptr, true);
  // While A is current, insertionPoint is still E, giving A B E a1 a2. Moving on to B sets both
  // pointers there, so b1 and b2 go between B and E, and b1x later goes right behind b1.
  std::vector<std::string> visited = Walk(
      list,
      {{"A", {"a1", "a2"}}, {"B", {"b1", "b2"}}, {"b1", {"b1x"}}, {"E", {"e1"}}, {"a1", {"a1y"}}});
  EXPECT_EQ(visited,
            (std::vector<std::string>{"A", "B", "b1", "b1x", "b2", "E", "e1", "a1", "a1y", "a2"}));
  for (const DocumentEntry* e = list.head; e != nullptr; e = e->next) {
    // A has depth 0, so a1 and a2 get 1, and a1y, found in a1, gets 2.
    Depth expected = e->path == "a1" || e->path == "a2" ? 1 : e->path == "a1y" ? 2 : e->depth;
    EXPECT_EQ(e->depth, expected) << e->path;
  }
  EXPECT_EQ(list.current, nullptr);
  EXPECT_EQ(list.insertionPoint, nullptr);
}

// With one starting document insertionPoint is already that entry, so A and B follow F1 directly,
// and D then goes between them.
TEST(DocumentListTest, SingleDocumentKeepsFoundDocumentsBehindTheirFinder) {
  DocumentList list;
  AddDocument(list, "F1", false, 0, 0, nullptr, true);
  EXPECT_EQ(Walk(list, {{"F1", {"A", "B"}}, {"A", {"D"}}}),
            (std::vector<std::string>{"F1", "A", "D", "B"}));
}

TEST(DocumentListTest, FindDocumentEntryGivesTheEntryUnderEitherComparison) {
  DocumentList list;
  AddDocument(list, "a.htm", true, 0, -1, nullptr, true);
  AddDocument(list, "Sub/B.htm", true, 1, -1, nullptr, false);
  DocumentEntry* b = list.head->next;
  EXPECT_EQ(FindDocumentEntry(list, "Sub/B.htm", true), b);
  EXPECT_EQ(FindDocumentEntry(list, "SUB/b.HTM", true), nullptr);
  EXPECT_EQ(FindDocumentEntry(list, "SUB/b.HTM", false), b);
  EXPECT_EQ(FindDocumentEntry(list, "c.htm", false), nullptr);
}

// A list "x0 x1 ... xN" with `current` and `insertionPoint` on the entries
// named, every entry but `current` unmarked; `PromoteDocument` then moves
// `promoted`.
TEST(DocumentListTest, PromotedEntryMovesBehindTheInsertionPoint) {
  struct Case {
    const char* what;
    int entries;
    int current;
    int insertionPoint;  // -1: none, as after a walk ran off the end
    int promoted;
    std::vector<std::string> order;
  } cases[] = {
      {"already passed by the walk", 5, 3, 3, 1, {"x0", "x2", "x3", "x1", "x4"}},
      {"the head", 4, 2, 2, 0, {"x1", "x2", "x0", "x3"}},
      {"after the insertion point", 5, 1, 1, 4, {"x0", "x1", "x4", "x2", "x3"}},
      {"right behind the insertion point", 4, 1, 1, 2, {"x0", "x1", "x2", "x3"}},
      {"the insertion point itself", 4, 1, 2, 2, {"x0", "x1", "x2", "x3"}},
      {"the last entry", 4, 0, 1, 3, {"x0", "x1", "x3", "x2"}},
      {"with no insertion point", 4, 0, -1, 1, {"x0", "x2", "x3", "x1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocumentList list;
    std::vector<DocumentEntry*> entries;
    for (int i = 0; i < c.entries; ++i) {
      // Each entry right behind the one before: the insertion point is on
      // the last entry added.
      AddDocument(list, std::string("x").append(std::to_string(i)), false, 1, -1, nullptr, false);
      entries.push_back(list.insertionPoint);
    }
    list.current = entries[std::size_t(c.current)];
    list.current->toBeScanned = true;
    list.insertionPoint = c.insertionPoint < 0 ? nullptr : entries[std::size_t(c.insertionPoint)];
    DocumentEntry& promoted = *entries[std::size_t(c.promoted)];
    CheckTally tally;
    tally.deepestDepth = 2;
    PromoteDocument(list, promoted, 3, &tally);
    EXPECT_EQ(PathsInOrder(list), c.order);
    EXPECT_EQ(list.insertionPoint, &promoted);
    EXPECT_EQ(list.current, entries[std::size_t(c.current)]);
    EXPECT_TRUE(promoted.toBeScanned);
    EXPECT_EQ(promoted.depth, 3);
    EXPECT_EQ(promoted.path, std::string("x").append(std::to_string(c.promoted)));
    EXPECT_EQ(tally.deepestDepth, 3);
    EXPECT_EQ(FindDocumentEntry(list, promoted.path, true), &promoted);
  }
}

TEST(DocumentListTest, PromotionKeepsADeeperDeepestDepth) {
  DocumentList list;
  AddDocument(list, "a", false, 0, -1, nullptr, true);
  AddDocument(list, "b", false, 1, -1, nullptr, false);
  AddDocument(list, "c", false, 1, -1, nullptr, false);
  CheckTally tally;
  tally.deepestDepth = 7;
  PromoteDocument(list, *list.head->next, 1, &tally);
  EXPECT_EQ(tally.deepestDepth, 7);
  PromoteDocument(list, *FindDocumentEntry(list, "c", true), 2, nullptr);  // no tally
  EXPECT_EQ(PathsInOrder(list), (std::vector<std::string>{"a", "b", "c"}));
}

// The progress line asks for this count ten times a second; it is kept as
// entries are marked, never found by a walk.
TEST(DocumentListTest, CountOfEntriesToBeScanned) {
  DocumentList list;
  EXPECT_EQ(list.toBeScannedCount(), 0u);
  AddDocument(list, "a", false, 0, -1, nullptr, true);
  AddDocument(list, "b", false, 1, -1, nullptr, false);
  AddDocument(list, "c", false, 1, -1, nullptr, false);
  AddDocument(list, "A", false, 1, -1, nullptr, true);  // a duplicate, refused
  AddDocument(list, "d", false, 9, 2, nullptr, true);   // beyond the limit, refused
  EXPECT_EQ(list.toBeScannedCount(), 1u);
  PromoteDocument(list, *FindDocumentEntry(list, "b", true), 1, nullptr);
  EXPECT_EQ(list.toBeScannedCount(), 2u);
  EmptyDocumentList(list);
  EXPECT_EQ(list.toBeScannedCount(), 0u);
  AddDocument(list, "e", false, 0, -1, nullptr, true);
  EXPECT_EQ(list.toBeScannedCount(), 1u);
}

}  // namespace
}  // namespace zarvinek
