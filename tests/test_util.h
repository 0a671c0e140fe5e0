// Fixtures shared by the test suites; the temporary directories and the
// child processes, shared with the benchmarks, are in temp_dir.h and
// child_process.h.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/check_host.h"
#include "tests/temp_dir.h"

namespace zarvinek::testing {

// Standard output that tells of each line as soon as its line feed is
// written, so that a test can change the disk while the run goes on.
class WatchedOutput final : public std::streambuf {
 public:
  std::function<void(const std::string&)> onLine;
  std::string text;

 protected:
  // Without a buffer of its own, every byte comes through here.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    char byte = traits_type::to_char_type(c);
    text.push_back(byte);
    if (byte != '\n') {
      line_.push_back(byte);
    } else {
      if (onLine)
        onLine(line_);
      line_.clear();
    }
    return c;
  }

 private:
  std::string line_;
};

/// A check host in memory: the boxes and the depth text are set by the
/// test, and every result line and message box is recorded in order.
/// Questions are answered from the queues, No and Cancel once they run dry.
class FakeCheckHost final : public CheckHost {
 public:
  enum class Box { kInformation, kYesNo, kRetryCancel };
  struct Message {
    Box box;
    std::string text;
    bool operator==(const Message&) const = default;
  };
  /// A verdict as OnVerdict reported it, with copies of its texts.
  struct Verdict {
    char marker;
    bool listed;
    std::string document;
    Depth depth;
    std::int64_t line;
    std::string link;
    std::string target;
    Count linksFoundThen;  // the tally's links found at the call
    bool operator==(const Verdict&) const = default;
  };

  std::set<int> checkedBoxes;
  std::string depthText;
  std::deque<bool> yesNoAnswers;
  std::deque<bool> retryAnswers;
  /// Called before a Retry/Cancel question is answered, e.g. to create the
  /// missing file.
  std::function<void()> beforeRetryAnswer;
  /// Called with each result line once it is recorded, e.g. to remove a
  /// file while the run goes on.
  std::function<void(std::string_view)> afterResultLine;

  std::vector<std::string> resultLines;
  std::vector<Message> messages;
  std::vector<Verdict> verdicts;
  /// Each document that OnDocumentStarted announced, with the count of
  /// documents processed at the call.
  std::vector<std::pair<std::string, Count>> documentsStarted;

  void Check(std::initializer_list<int> boxes) { checkedBoxes.insert(boxes); }

  bool IsBoxChecked(int id) override { return checkedBoxes.count(id) != 0; }
  std::string DepthText() override { return depthText; }
  void AddResultLine(std::string_view line) override {
    resultLines.emplace_back(line);
    if (afterResultLine)
      afterResultLine(line);
  }
  void ShowInformation(std::string_view text) override {
    messages.push_back({Box::kInformation, std::string(text)});
  }
  bool AskYesNo(std::string_view text) override {
    messages.push_back({Box::kYesNo, std::string(text)});
    return TakeAnswer(yesNoAnswers);
  }
  void OnDocumentStarted(std::string_view path, const CheckTally& tally) override {
    documentsStarted.emplace_back(std::string(path), tally.documentsProcessed);
  }
  void OnVerdict(const LinkVerdict& v, const CheckTally& tally) override {
    verdicts.push_back({static_cast<char>(v.marker), v.listed, std::string(v.document), v.depth,
                        v.line, std::string(v.link), std::string(v.target), tally.LinksFound()});
  }
  bool AskRetryCancel(std::string_view text) override {
    messages.push_back({Box::kRetryCancel, std::string(text)});
    if (beforeRetryAnswer)
      beforeRetryAnswer();
    return TakeAnswer(retryAnswers);
  }

 private:
  static bool TakeAnswer(std::deque<bool>& answers) {
    if (answers.empty())
      return false;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// The threads of this process. Worker threads are stopped only at the end
// of their run, so while a run lives the count only grows.
inline std::size_t ThreadsOfThisProcess() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

}  // namespace zarvinek::testing
