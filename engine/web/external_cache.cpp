#include "engine/web/external_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/web/url_passwords.h"

namespace zarvinek::web {
namespace {

// A clock may be set back a little between runs; an answer from further
// ahead than this came from a clock that was wrong.
constexpr std::int64_t kFutureSlack = 60;

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size())
      return false;
    switch (text[i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return false;
    }
  }
  return true;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end && !text.empty();
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos)
      return fields;
    line.remove_prefix(tab + 1);
  }
}

bool ReadWholeFile(const std::string& path, std::string& bytes, int& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return false;
  }
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      error = errno;
      ::close(fd);
      return false;
    }
    if (got == 0)
      break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// The file that writing to `path` replaces: `path` itself, or, when it is
// a symbolic link, the file that the link (and every link after it) leads
// to, also one that does not exist yet. The link itself stays, as it does
// for the result file of -o. A chain of links that does not end is left
// to the rename, which then replaces the first link.
std::string FileBehindLinks(const std::string& path) {
  std::string current = path;
  for (int links = 0; links < 40; ++links) {
    struct stat entry {};
    if (::lstat(current.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
      return current;
    std::string target(static_cast<std::size_t>(entry.st_size) + 256, '\0');
    ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
      return path;
    target.resize(static_cast<std::size_t>(length));
    std::size_t slash = current.rfind('/');
    if (target.front() != '/' && slash != std::string::npos)
      target.insert(0, current, 0, slash + 1);
    current = std::move(target);
  }
  return path;
}

// The cache tells which servers a user's links lead to, and what they
// answered: it is the user's alone, whatever the umask or the mode of the
// file it replaces.
constexpr mode_t kCacheMode = 0600;

// The cache file opened (made empty when it is not there) and locked
// against the other runs that save it. Each of them replaces the file by a
// rename, so a lock won on a file that has since been replaced locks
// nothing: then the new file is opened and locked in turn. -1 with `error`
// set when it cannot be.
int LockCacheFile(const std::string& path, std::chrono::milliseconds wait, MessageText& error) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point giveUp = Clock::now() + wait;
  for (;;) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, kCacheMode);
    if (fd < 0) {
      error = EnglishMessage("cannot write the cache %s: %s", {path, std::strerror(errno)});
      return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat locked {};
      struct stat named {};
      if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
          locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
        return fd;
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      error = EnglishMessage("cannot lock the cache %s: %s", {path, std::strerror(errno)});
      ::close(fd);
      return -1;
    }
    ::close(fd);
    if (Clock::now() >= giveUp) {
      error = EnglishMessage("cannot write the cache %s: another run holds it locked", {path});
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

bool ExternalAnswerCache::SaveMerged(const std::string& path, std::int64_t now, std::int64_t maxAge,
                                     MessageText& error, std::chrono::milliseconds lockWait) const {
  int lock = LockCacheFile(path, lockWait, error);
  if (lock < 0)
    return false;
  ExternalAnswerCache merged;
  bool saved = merged.Load(path, error);
  if (saved) {
    for (const auto& [url, answer] : answers_)
      merged.Store(url, answer);
    saved = merged.Save(path, now, maxAge, error);
  }
  ::close(lock);  // and with it the lock
  return saved;
}

bool ExternalAnswerCache::Load(const std::string& path, MessageText& error) {
  std::string bytes;
  int readError = 0;
  if (!ReadWholeFile(path, bytes, readError)) {
    if (readError == ENOENT)
      return true;
    error = EnglishMessage("cannot read the cache %s: %s", {path, std::strerror(readError)});
    return false;
  }
  if (bytes.empty())
    return true;
  std::string_view rest = bytes;
  std::size_t end = rest.find('\n');
  if (rest.substr(0, end) != kFirstLine) {
    error = EnglishMessage("%s is not a cache of zarvinek-check's answers", {path});
    return false;
  }
  std::string url;
  std::string finalUrl;
  while (end != std::string_view::npos) {
    rest.remove_prefix(end + 1);
    end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.empty() || line.front() == '#')
      continue;
    std::vector<std::string_view> fields = SplitTabs(line);
    Answer answer;
    if (fields.size() != 4 || !ParseNumber(fields[0], answer.checkedAt) ||
        !ParseNumber(fields[1], answer.status) || !Unescape(fields[2], url) ||
        !Unescape(fields[3], finalUrl) || url.empty()) {
      ++skippedLines_;
      continue;
    }
    answer.finalUrl = finalUrl;
    Store(url, std::move(answer));
  }
  return true;
}

const ExternalAnswerCache::Answer* ExternalAnswerCache::Find(const std::string& url,
                                                             std::int64_t now,
                                                             std::int64_t maxAge) const {
  auto found = answers_.find(WithUrlPasswordsMasked(url));
  if (found == answers_.end())
    return nullptr;
  std::int64_t age = now - found->second.checkedAt;
  if (age > maxAge || age < -kFutureSlack)
    return nullptr;
  return &found->second;
}

void ExternalAnswerCache::Store(const std::string& url, Answer answer) {
  answer.finalUrl = WithUrlPasswordsMasked(answer.finalUrl);
  auto [at, added] = answers_.try_emplace(WithUrlPasswordsMasked(url), answer);
  if (!added && at->second.checkedAt <= answer.checkedAt)
    at->second = std::move(answer);
}

bool ExternalAnswerCache::Save(const std::string& path, std::int64_t now, std::int64_t maxAge,
                               MessageText& error) const {
  // In the order of the URLs, so that two caches can be compared.
  std::vector<const std::pair<const std::string, Answer>*> kept;
  for (const auto& entry : answers_) {
    std::int64_t age = now - entry.second.checkedAt;
    if (age <= maxAge && age >= -kFutureSlack)
      kept.push_back(&entry);
  }
  std::sort(kept.begin(), kept.end(), [](auto* a, auto* b) { return a->first < b->first; });

  std::string text(kFirstLine);
  text += "\n# checked\tstatus\turl\tfinal url\n";
  for (const auto* entry : kept) {
    text += std::to_string(entry->second.checkedAt);
    text += '\t';
    text += std::to_string(entry->second.status);
    text += '\t';
    text += Escape(entry->first);
    text += '\t';
    text += Escape(entry->second.finalUrl);
    text += '\n';
  }

  const std::string file = FileBehindLinks(path);
  std::string temporary = file + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = EnglishMessage("cannot write the cache %s: %s", {path, std::strerror(errno)});
    return false;
  }
  bool written = ::fchmod(fd, kCacheMode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  int writeError = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    writeError = errno;
  }
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    if (written)
      writeError = errno;
    ::unlink(temporary.c_str());
    error = EnglishMessage("cannot write the cache %s: %s", {path, std::strerror(writeError)});
    return false;
  }
  return true;
}

}  // namespace zarvinek::web
