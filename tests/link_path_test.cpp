#include "engine/link_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/memory_file_system.h"

namespace zarvinek {
namespace {

constexpr const char* kReferring = "C:/WEB/A/INDEX.HTM";
constexpr const char* kName = "INDEX.HTM";

// A null text stands for an absent argument.
std::optional<std::string_view> Given(const char* text) {
  if (text == nullptr)
    return std::nullopt;
  return std::string_view(text);
}

struct Case {
  const char* referring;
  const char* link;
  const char* directoryFileName;
  const char* expected;
};

// The paths of the cases are relative paths of a file system in memory: the
// working directory holds the directories C:/WEB/SUB and C:/WEB/A (so
// C:/WEB/A/.. is one too) and the files C:/WEB/A/INDEX.HTM and
// C:/WEB/A/X.HTM; nothing else exists.
class LinkPathTest : public ::testing::Test {
 protected:
  LinkPathTest() {
    files_.AddDirectory("C:/WEB/SUB");
    files_.AddDirectory("C:/WEB/A");
    files_.AddFile("C:/WEB/A/INDEX.HTM", "");
    files_.AddFile("C:/WEB/A/X.HTM", "");
  }

  // One output string serves every case, as it serves every link of a run,
  // so what an earlier case left in it must never show through.
  void ExpectAll(std::initializer_list<Case> cases) {
    std::string output = "left over from an earlier link";
    for (const Case& c : cases) {
      ResolveLinkPath(output, Given(c.referring), Given(c.link), c.directoryFileName, files_);
      EXPECT_EQ(output, c.expected)
          << "referring " << (c.referring ? c.referring : "(absent)") << ", link "
          << (c.link ? c.link : "(absent)") << ", directory file \"" << c.directoryFileName << "\"";
    }
  }

  MemoryFileSystem files_;
};

TEST_F(LinkPathTest, WorkedExamples) {
  ExpectAll({
      {kReferring, "X.HTM", kName, "C:/WEB/A/X.HTM"},
      {kReferring, "../B/./X.HTM#top", kName, "C:/WEB/B/X.HTM"},
      {kReferring, "B/C/../../X.HTM", kName, "C:/WEB/A/X.HTM"},
      {kReferring, "X.HTM?a#b", kName, "C:/WEB/A/X.HTM"},
      {kReferring, "/IMG/P.GIF", kName, "/IMG/P.GIF"},
      {kReferring, "", kName, "C:/WEB/A/INDEX.HTM"},
      {kReferring, "", "", "C:/WEB/A/"},
      {kReferring, "B/?page=2", kName, "C:/WEB/A/B/INDEX.HTM"},
      {kReferring, "../SUB", kName, "C:/WEB/SUB/INDEX.HTM"},
      {kReferring, "../SUB", "", "C:/WEB/SUB/"},
      {kReferring, "..", kName, "C:/WEB/INDEX.HTM"},
      {kReferring, "../", kName, "C:/WEB/INDEX.HTM"},
      {kReferring, "../../X.HTM", kName, "C:/X.HTM"},
      {kReferring, "../../../X.HTM", kName, "X.HTM"},
      {kReferring, "../../../../X.HTM", kName, "../X.HTM"},
      {kReferring, "/../X.HTM", kName, "X.HTM"},
      {kReferring, "B//../X.HTM", kName, "C:/WEB/A/B/X.HTM"},
      {kReferring, "./../X.HTM", kName, "C:/WEB/A/X.HTM"},
      {kReferring, ".././X.HTM", kName, "C:/WEB/X.HTM"},
      {kReferring, "././X.HTM", kName, "C:/WEB/A/X.HTM"},
      {kReferring, "sub\\x.htm", kName, "C:/WEB/A/sub\\x.htm"},
      {"X.HTM", "../Y.HTM", kName, "../Y.HTM"},
      {"X.HTM", "./Y.HTM", kName, "Y.HTM"},
      {"X.HTM", "A/../../B/../Y.HTM", kName, "../Y.HTM"},
      {"C:/WEB/#1/INDEX.HTM", "X.HTM", kName, "C:/WEB/INDEX.HTM"},
  });
}

// The file system answers the directory question on the joined, cut path
// before any folding; the textual folding of a "." before ".." differs from
// the file system's, which tells the two moments apart.
TEST_F(LinkPathTest, DirectoryQuestionIsAskedOfTheUnfoldedPath) {
  ExpectAll({
      // C:/WEB/A/./../SUB is C:/WEB/SUB to the file system; folded it is C:/WEB/A/SUB.
      {kReferring, "./../SUB", kName, "C:/WEB/A/SUB/INDEX.HTM"},
      // C:/WEB/A/./../../SUB is C:/SUB, no directory; folded it would be C:/WEB/SUB.
      {kReferring, "./../../SUB", kName, "C:/WEB/SUB"},
      // The cut reaches into the referring path and leaves the directory C:/WEB/A.
      {"C:/WEB/A?x/INDEX.HTM", "X.HTM", kName, "C:/WEB/A/INDEX.HTM"},
      // A file gets nothing appended.
      {kReferring, "INDEX.HTM", kName, "C:/WEB/A/INDEX.HTM"},
  });
}

TEST_F(LinkPathTest, JoiningCuttingAndFolding) {
  ExpectAll({
      // A link that begins with '/' is never joined.
      {"X.HTM", "/Y.HTM", kName, "/Y.HTM"},
      {"C:/WEB/A/", "/../Y.HTM", kName, "Y.HTM"},
      // A referring path that ends in '/' is joined whole.
      {"C:/WEB/A/", "X.HTM", kName, "C:/WEB/A/X.HTM"},
      {"C:/WEB/A/", "", kName, "C:/WEB/A/INDEX.HTM"},
      // A referring path without '/', or none at all, leaves the link alone.
      {"X.HTM", "Y.HTM", kName, "Y.HTM"},
      {nullptr, "Y.HTM", kName, "Y.HTM"},
      {"X.HTM", "", kName, ""},
      // Only the first '#' and the first '?' count.
      {kReferring, "X.HTM#a?b", kName, "C:/WEB/A/X.HTM"},
      // Bytes as they stand: nothing decoded, nothing trimmed.
      {kReferring, " %20X.HTM&amp; ", kName, "C:/WEB/A/ %20X.HTM&amp; "},
      // A name that begins with ".." folds like any name; ".." itself stays.
      {kReferring, "..X/../Y.HTM", kName, "C:/WEB/A/Y.HTM"},
      {"X.HTM", "../..X/../Y.HTM", kName, "../Y.HTM"},
      // Only a whole "." component folds.
      {kReferring, "a./b", kName, "C:/WEB/A/a./b"},
      {kReferring, "a././b", kName, "C:/WEB/A/a./b"},
      // No link: the referring path, copied as it stands.
      {"C:/WEB/A/../B/./#x", nullptr, kName, "C:/WEB/A/../B/./#x"},
      {nullptr, nullptr, kName, ""},
  });
}

TEST_F(LinkPathTest, LongPathsAreComposedWhole) {
  const std::string referring = std::string(1017, 'r') + "/A.HTM";
  const std::string link = "x/../" + std::string(1015, 'l') + "/./";
  const std::string name(700, 'n');
  ASSERT_EQ(referring.size(), 1023u);
  ASSERT_EQ(link.size(), 1023u);

  std::string output;
  ResolveLinkPath(output, referring, link, name, files_);
  EXPECT_EQ(output, std::string(1017, 'r') + "/" + std::string(1015, 'l') + "/" + name);
}

}  // namespace
}  // namespace zarvinek
