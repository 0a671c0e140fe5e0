// The answers of external URLs kept between runs (--cache), so that a site
// checked on every push asks each server at most once in a while.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/message_text.h"

namespace zarvinek::web {

/// The ok answers of earlier runs, by URL, with the time of each. Broken
/// answers are not kept: a broken URL is asked again on every run, so that
/// a fix shows at once and a failure in passing does not stick.
///
/// The file is text, one answer a line after a first line that names the
/// format: the time (seconds since 1970, UTC), the status, the URL and the
/// final URL, separated by tabs; a tab, line feed, carriage return or
/// backslash inside a URL is written as \t, \n, \r or \\. A URL's
/// password is neither kept nor written: the answers are stored under the
/// URL with its password masked (web::MaskUrlPasswords), so that the same
/// link with another password finds the same answer, and the file is
/// written with mode 0600, as it tells which servers the user's links lead to.
///
/// Single-threaded; copyable.
class ExternalAnswerCache final {
 public:
  struct Answer {
    std::int64_t checkedAt = 0;  // seconds since 1970
    int status = 0;
    std::string finalUrl;
  };

  /// Adds the answers of the file `path`. A file that does not exist, or
  /// an empty one, adds none. Returns false with `error` set (a sentence
  /// naming the file) when the file cannot be read or is not such a cache;
  /// the caller should then leave it alone, since it may be something else
  /// given by mistake. Lines that are not answers are skipped and counted
  /// in `skippedLines`.
  bool Load(const std::string& path, MessageText& error);

  /// The answer for `url` when it is at most `maxAge` seconds old at `now`;
  /// null otherwise. An answer from more than a minute in the future (a
  /// clock set back) counts as old.
  const Answer* Find(const std::string& url, std::int64_t now, std::int64_t maxAge) const;

  /// Keeps `answer` for `url`, replacing any older one.
  void Store(const std::string& url, Answer answer);

  /// Writes every answer that is at most `maxAge` seconds old at `now` to
  /// `path`: into a temporary file in the same directory, which then
  /// replaces the file by a rename, so that the old cache stays whole when
  /// anything fails. A symbolic link is followed: the file it leads to is
  /// replaced (or created), and the link stays. Returns false with `error`
  /// set when it cannot.
  bool Save(const std::string& path, std::int64_t now, std::int64_t maxAge,
            MessageText& error) const;

  /// Saves as Save does, the answers that `path` holds by then added (of
  /// two answers for a URL, the newer is kept), so that runs sharing one
  /// cache keep each other's answers. The file is locked (flock) against
  /// the others meanwhile; a lock that another process holds for longer
  /// than `lockWait` is an error, not a hang. Returns false with `error`
  /// set when the file cannot be locked, read (it is no cache, say) or
  /// written; it is then left as it was.
  bool SaveMerged(const std::string& path, std::int64_t now, std::int64_t maxAge,
                  MessageText& error,
                  std::chrono::milliseconds lockWait = std::chrono::seconds(10)) const;

  std::size_t size() const { return answers_.size(); }
  std::size_t skippedLines() const { return skippedLines_; }

  /// The first line of every cache file.
  static constexpr std::string_view kFirstLine = "zarvinek-check external answers 1";

 private:
  std::unordered_map<std::string, Answer> answers_;
  std::size_t skippedLines_ = 0;
};

}  // namespace zarvinek::web
