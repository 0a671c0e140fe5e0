#include "engine/open_answers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/memory_file_system.h"

namespace zarvinek {
namespace {

using Call = MemoryFileSystem::Call;

// What the walk may take of a worker's open test differs by rule set: web
// mode tells a directory (its index file) and a missing target apart from
// a file that does not open, so only a regular file's answer may stand.
TEST(OpenAnswersTest, EachRuleSetTrustsTheAnswersItMayTake) {
  struct Case {
    const char* path;
    std::optional<bool> anyTarget;
    std::optional<bool> regularFiles;
  };
  const std::vector<Case> cases = {
      {"/site/a.htm", true, true},
      {"/site/sub", false, std::nullopt},
      {"/site/fifo", false, std::nullopt},
      {"/site/missing.htm", false, std::nullopt},
  };
  for (OpenAnswerTrust trust : {OpenAnswerTrust::kAnyTarget, OpenAnswerTrust::kRegularFiles}) {
    MemoryFileSystem files;
    files.AddFile("/site/a.htm", "");
    files.AddDirectory("/site/sub");
    files.AddSpecialFile("/site/fifo");
    OpenAnswers answers(files, trust);
    for (const Case& c : cases) {
      answers.TestFirst(c.path);
      EXPECT_EQ(answers.Answer(c.path),
                trust == OpenAnswerTrust::kAnyTarget ? c.anyTarget : c.regularFiles)
          << c.path;
    }
  }
}

TEST(OpenAnswersTest, ATargetIsTestedOnceAndItsAnswerLastsWhileItStaysAsTested) {
  MemoryFileSystem files;
  files.AddFile("/site/a.htm", "");
  OpenAnswers answers(files, OpenAnswerTrust::kAnyTarget);
  EXPECT_TRUE(answers.TestFirst("/site/a.htm"));
  EXPECT_FALSE(answers.TestFirst("/site/a.htm")) << "tested by another worker already";
  EXPECT_EQ(files.CountOf(Call::kCanOpenForReading, "/site/a.htm"), 1u);
  EXPECT_EQ(answers.Answer("/site/a.htm"), true);

  files.AddFile("/site/a.htm", "changed");
  EXPECT_EQ(answers.Answer("/site/a.htm"), std::nullopt);
  files.Remove("/site/a.htm");
  EXPECT_EQ(answers.Answer("/site/a.htm"), std::nullopt);
  EXPECT_EQ(answers.Answer("/site/never-tested.htm"), std::nullopt);
  EXPECT_FALSE(answers.TestFirst(""));
  EXPECT_EQ(answers.Answer(""), std::nullopt);
}

// A target that changes during the test gives no answer to trust.
TEST(OpenAnswersTest, ATargetChangedDuringItsTestGivesNoAnswer) {
  MemoryFileSystem files;
  files.AddFile("/site/a.htm", "");
  files.afterCall = [&](Call call, std::string_view path) {
    if (call == Call::kCanOpenForReading && path == "/site/a.htm")
      files.AddFile("/site/a.htm", "changed");
  };
  OpenAnswers answers(files, OpenAnswerTrust::kRegularFiles);
  answers.TestFirst("/site/a.htm");
  files.afterCall = nullptr;
  EXPECT_EQ(answers.Answer("/site/a.htm"), std::nullopt);
}

}  // namespace
}  // namespace zarvinek
