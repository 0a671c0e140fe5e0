#include "cli/progress_line.h"

#include <cstdint>
#include <cstdio>

#include "cli/language.h"

namespace zarvinek {
namespace {

// Carriage return, then "erase to the end of the line".
constexpr std::string_view kEraseLine = "\r\x1b[K";

bool BeginsCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xc0) != 0x80;
}

// The columns of a UTF-8 text whose characters are each one column wide,
// as the Latin letters of every translation of the line are.
std::size_t ColumnsOf(std::string_view text) {
  std::size_t columns = 0;
  for (char byte : text)
    columns += BeginsCharacter(byte) ? 1 : 0;
  return columns;
}

// Cuts `text` after `columns` characters, never inside one.
void CutToColumns(std::string& text, std::size_t columns) {
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (BeginsCharacter(text[at]) && seen++ == columns) {
      text.resize(at);
      return;
    }
  }
}

}  // namespace

// `start_` reads `clock_`, so `clock_` must stay declared before it in the class.
ProgressLine::ProgressLine(std::ostream& err, int columns, std::ostream* flushFirst, Clock clock)
    : err_(err),
      columns_(columns),
      flushFirst_(flushFirst),
      clock_(std::move(clock)),
      start_(clock_()),
      lastDrawn_(start_) {}

void ProgressLine::Draw(const ProgressStatus& status) {
  auto now = clock_();
  lastDrawn_ = now;
  if (flushFirst_ != nullptr)
    flushFirst_->flush();
  std::string line = Compose(status, now - start_);
  ClearLine();
  err_ << line << std::flush;
  shownWidth_ = ColumnsOf(line);
  shown_ = true;
}

void ProgressLine::Erase() {
  if (!shown_)
    return;
  ClearLine();
  err_ << std::flush;
  shown_ = false;
}

void ProgressLine::ClearLine() {
  if (!plainErase_) {
    err_ << kEraseLine;
    return;
  }
  err_ << '\r';
  if (shown_)
    err_ << std::string(shownWidth_, ' ') << '\r';
}

std::string ProgressLine::Compose(const ProgressStatus& status,
                                  std::chrono::steady_clock::duration elapsed) const {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  char time[48];
  std::snprintf(time, sizeof time, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  std::string line;
  if (status.externalUrls > 0) {
    line = TranslatedText(
        "zarvinek-check: external %d/%d URLs, %d in flight, %d failed, %s",
        {std::int64_t{status.externalDone}, std::int64_t{status.externalUrls},
         std::int64_t{status.externalInFlight}, std::int64_t{status.externalFailed}, time});
  } else {
    line =
        TranslatedText("zarvinek-check: %d/%d documents, %d links, %d broken, %s",
                       {std::int64_t{status.documentsScanned}, std::int64_t{status.documentsKnown},
                        std::int64_t{status.linksFound}, std::int64_t{status.brokenCount}, time});
  }
  // The last column stays free: a character there would wrap the line on
  // some terminals.
  if (columns_ > 1 && ColumnsOf(line) >= static_cast<std::size_t>(columns_))
    CutToColumns(line, static_cast<std::size_t>(columns_ - 1));
  return line;
}

}  // namespace zarvinek
