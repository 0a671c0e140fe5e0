// The status line that zarvinek-check keeps on a terminal during a long
// run: documents scanned out of those known, links found, broken links and
// the time elapsed (then, with --external, the external URLs checked, the
// requests in flight and the URLs that failed), rewritten in place and
// erased at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace zarvinek {

/// What the status line shows.
struct ProgressStatus {
  std::int64_t documentsScanned = 0;
  std::int64_t documentsKnown = 0;
  std::int64_t linksFound = 0;
  std::int64_t brokenCount = 0;
  /// With --external, once the local links are checked: the distinct
  /// external URLs, those with a result, the requests under way and the
  /// URLs found broken. While `externalUrls` is 0 the line shows the
  /// documents.
  std::int64_t externalUrls = 0;
  std::int64_t externalDone = 0;
  std::int64_t externalInFlight = 0;
  std::int64_t externalFailed = 0;
};

/// Writes to a terminal only: the owner decides whether `err` is one. The
/// line is redrawn at most ten times a second, however often `Update` is
/// called, so that updating it costs a clock reading per call. Single-
/// threaded; `err` must outlive the object.
class ProgressLine final {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  /// `columns` is the terminal's width (0 when unknown); the line is kept
  /// narrower than that, so that it never wraps and `\r` returns to its
  /// start. `flushFirst`, when given, is flushed before each drawing, so
  /// that what was written to it (standard output, on the same terminal)
  /// comes out before the line and not across it.
  explicit ProgressLine(std::ostream& err, int columns = 0, std::ostream* flushFirst = nullptr,
                        Clock clock = std::chrono::steady_clock::now);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  /// True when a tenth of a second has passed since the line was last
  /// drawn (or since the start): time to `Draw` it again.
  bool Due() const { return clock_() - lastDrawn_ >= kRedrawInterval; }
  /// Draws the line with `status` at once.
  void Draw(const ProgressStatus& status);
  /// Draws the line with `status` when it is due.
  void Update(const ProgressStatus& status) {
    if (Due())
      Draw(status);
  }
  /// Removes the line, if it is shown, leaving the cursor at the start of
  /// an empty line; before anything else is written to the terminal.
  void Erase();
  bool shown() const { return shown_; }

  /// For a terminal that takes no escape codes (TERM=dumb): the line is
  /// erased by writing blanks over it instead.
  void UsePlainErase() { plainErase_ = true; }

 private:
  // Carriage return to the start of the line, and the line cleared.
  void ClearLine();

  std::string Compose(const ProgressStatus& status,
                      std::chrono::steady_clock::duration elapsed) const;

  static constexpr std::chrono::milliseconds kRedrawInterval{100};

  std::ostream& err_;
  int columns_;
  std::ostream* flushFirst_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
  bool shown_ = false;
  bool plainErase_ = false;
  std::size_t shownWidth_ = 0;  // of the line last drawn
};

}  // namespace zarvinek
