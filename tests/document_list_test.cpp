#include "engine/document_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvinek {
namespace {

std::vector<std::string> PathsInOrder(const DocumentList& list) {
  std::vector<std::string> paths;
  for (const DocumentEntry* e = list.head; e != nullptr; e = e->next)
    paths.push_back(e->path);
  return paths;
}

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

TEST(DocumentListTest, DepthLimitAndDeepestDepth) {
  DocumentList list;
  CheckTally tally;
  EXPECT_TRUE(AddDocument(list, "d2", false, 2, 2, &tally, false));
  EXPECT_EQ(tally.deepestDepth, 2);
  EXPECT_FALSE(AddDocument(list, "d3", false, 3, 2, &tally, false));
  EXPECT_EQ(tally.deepestDepth, 2) << "a refused depth leaves deepestDepth";
  EXPECT_FALSE(FindDocument(list, "d3", false));

  // A duplicate within the limit still raises deepestDepth.
  EXPECT_FALSE(AddDocument(list, "d2", false, 5, -1, &tally, false));
  EXPECT_EQ(tally.deepestDepth, 5);

  for (Depth depth : {0, 1, 1000, 1 << 20}) {
    EXPECT_TRUE(AddDocument(list, "any" + std::to_string(depth), false, depth, -1, nullptr, false));
  }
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
  EXPECT_TRUE(AddDocument(list, "b", false, 0, -1, nullptr, true));
  EXPECT_EQ(list.head, list.current);
  EXPECT_EQ(list.head, list.insertionPoint);
  EXPECT_EQ(list.head->path, "b");
}

TEST(DocumentListTest, EntriesNotToBeScannedAreStillFound) {
  DocumentList list;
  AddDocument(list, "img.gif", false, 1, -1, nullptr, false);
  EXPECT_TRUE(FindDocument(list, "IMG.GIF", false));
  EXPECT_FALSE(list.head->toBeScanned);
}

TEST(DocumentListTest, ManyEntriesAllFoundUnderBothComparisons) {
  DocumentList list;
  for (int i = 0; i < 20000; ++i) {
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
  EXPECT_FALSE(FindDocument(list, "site/page20000.htm", false));
}

// Drives the walk as the check run does: `current` and `insertionPoint` move
// together onto `next` after each entry; documents found in an entry are
// added while it is current.
std::vector<std::string> Walk(
    DocumentList& list,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& links) {
  std::vector<std::string> visited;
  list.current = list.head;
  while (list.current != nullptr) {
    DocumentEntry* entry = list.current;
    if (entry->toBeScanned) {
      visited.push_back(entry->path);
      for (const auto& [from, targets] : links) {
        if (from != entry->path)
          continue;
        for (const std::string& target : targets) {
          AddDocument(list, target, false, entry->depth + 1, -1, nullptr, true);
        }
      }
    }
    list.current = list.insertionPoint = list.current->next;
  }
  return visited;
}

TEST(DocumentListTest, VisitingOrderIsDepthFirstExceptForTheFirstEntry) {
  DocumentList list;
  for (const char* added : {"A", "B", "E"})
    AddDocument(list, added, false, 0, 0, nullptr, true);
  std::vector<std::string> visited = Walk(
      list,
      {{"A", {"a1", "a2"}}, {"B", {"b1", "b2"}}, {"b1", {"b1x"}}, {"E", {"e1"}}, {"a1", {"a1y"}}});
  EXPECT_EQ(visited,
            (std::vector<std::string>{"A", "B", "b1", "b1x", "b2", "E", "e1", "a1", "a1y", "a2"}));
  for (const DocumentEntry* e = list.head; e != nullptr; e = e->next) {
    Depth expected = e->path == "a1" || e->path == "a2" ? 1 : e->path == "a1y" ? 2 : e->depth;
    EXPECT_EQ(e->depth, expected) << e->path;
  }
  EXPECT_EQ(list.current, nullptr);
  EXPECT_EQ(list.insertionPoint, nullptr);
}

TEST(DocumentListTest, SingleDocumentKeepsFoundDocumentsBehindTheirFinder) {
  DocumentList list;
  AddDocument(list, "F1", false, 0, 0, nullptr, true);
  EXPECT_EQ(Walk(list, {{"F1", {"A", "B"}}, {"A", {"D"}}}),
            (std::vector<std::string>{"F1", "A", "D", "B"}));
}

}  // namespace
}  // namespace zarvinek
