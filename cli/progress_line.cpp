#include "cli/progress_line.h"

#include <cstdio>

namespace zarvinek {
namespace {

// Carriage return, then "erase to the end of the line".
constexpr std::string_view kEraseLine = "\r\x1b[K";

}  // namespace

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
  shownWidth_ = line.size();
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
  char text[160];
  if (status.externalUrls > 0) {
    std::snprintf(text, sizeof text,
                  "zarvinek-check: external %lld/%lld URLs, %lld in flight, %lld failed, "
                  "%lld:%02lld",
                  static_cast<long long>(status.externalDone),
                  static_cast<long long>(status.externalUrls),
                  static_cast<long long>(status.externalInFlight),
                  static_cast<long long>(status.externalFailed),
                  static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text,
                  "zarvinek-check: %lld/%lld documents, %lld links, %lld broken, %lld:%02lld",
                  static_cast<long long>(status.documentsScanned),
                  static_cast<long long>(status.documentsKnown),
                  static_cast<long long>(status.linksFound),
                  static_cast<long long>(status.brokenCount), static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  std::string line(text);
  // The text is ASCII, so a byte is a column.
  if (columns_ > 1 && line.size() >= static_cast<std::size_t>(columns_))
    line.resize(static_cast<std::size_t>(columns_ - 1));
  return line;
}

}  // namespace zarvinek
