// The web servers of tests/external_server.py, on 127.0.0.1, for the tests
// of external links: started with the object, stopped with it.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <map>
#include <string>

#include "tests/temp_dir.h"

namespace zarvinek::testing {

/// Runs the server script as a child process. Its listeners ("http",
/// "http2", "http10", "https", "h2", "silent", "reset", "refused") and what it has seen are
/// asked through its standard input and output. Not copyable;
/// single-threaded.
class LocalWebServers final {
 public:
  LocalWebServers();
  ~LocalWebServers();
  LocalWebServers(const LocalWebServers&) = delete;
  LocalWebServers& operator=(const LocalWebServers&) = delete;

  int Port(const std::string& listener) const { return ports_.at(listener); }
  /// "http://127.0.0.1:PORT" + `path`, or https:// for "https" and "h2".
  std::string Url(const std::string& listener, const std::string& path) const;
  /// The file of the certificate that the https listener shows.
  const std::string& certificate() const { return certificate_; }

  /// One command of the script ("requests /ok") and its one-line answer.
  std::string Ask(const std::string& command);
  int Requests(const std::string& path) { return std::stoi(Ask("requests " + path)); }

 private:
  TempDir directory_;
  pid_t pid_ = -1;
  std::FILE* commands_ = nullptr;
  std::FILE* answers_ = nullptr;
  std::map<std::string, int> ports_;
  std::string certificate_;
};

}  // namespace zarvinek::testing
