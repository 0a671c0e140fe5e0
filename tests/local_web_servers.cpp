/*
 * Runs a Python script as a child process and talks to it over two pipes: commands go to its
 * standard input, and one-line answers come back from its standard output. The constructor returns
 * only after the script has reported its ports and certificate and then "ready", so Ask and Url
 * can be used at once.
 */
#include "tests/local_web_servers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zarvinek::testing {
namespace {

std::string ReadLine(std::FILE* in) {
  std::string line;
  for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in))
    line += static_cast<char>(c);
  return line;
}

}  // namespace

LocalWebServers::LocalWebServers() {
  int toChild[2];
  int fromChild[2];
  // Were the pipe ends to outlive exec, the child would hold the writing end of its own input and
  // never see that input end. The copies dup2 makes as 0 and 1 stay open.
  if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  std::string python = ZARVINEK_PYTHON3;
  std::string script = ZARVINEK_EXTERNAL_SERVER;
  std::string directory = directory_.path().string();
  std::vector<char*> argv = {python.data(), script.data(), directory.data(), nullptr};
  pid_ = ::fork();
  if (pid_ < 0)
    throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Should the test be killed at its timeout, the servers go with it.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
      ::_exit(126);
    if (::dup2(toChild[0], 0) < 0 || ::dup2(fromChild[1], 1) < 0)
      ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  commands_ = ::fdopen(toChild[1], "w");
  answers_ = ::fdopen(fromChild[0], "r");
  for (std::string line = ReadLine(answers_); line != "ready"; line = ReadLine(answers_)) {
    // ReadLine also returns an empty line at end of file, so a script that dies early ends this
    // loop.
    if (line.empty())
      throw std::runtime_error("the test's web servers did not start");
    std::istringstream words(line);
    std::string name;
    std::string value;
    words >> name >> value;
    if (name == "cert")
      certificate_ = value;
    else
      ports_[name] = std::stoi(value);
  }
}

LocalWebServers::~LocalWebServers() {
  if (commands_ != nullptr)
    std::fclose(commands_);  // the end of its input ends the script
  if (answers_ != nullptr)
    std::fclose(answers_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);  // its server threads may still be busy
    int status = 0;
    // A signal can interrupt the wait, which is then repeated so that the child is reaped.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

std::string LocalWebServers::Url(const std::string& listener, const std::string& path) const {
  std::string scheme = listener == "https" || listener == "h2" ? "https" : "http";
  return scheme + "://127.0.0.1:" + std::to_string(Port(listener)) + path;
}

std::string LocalWebServers::Ask(const std::string& command) {
  std::fputs((command + "\n").c_str(), commands_);
  std::fflush(commands_);
  return ReadLine(answers_);
}

}  // namespace zarvinek::testing
