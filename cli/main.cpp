// zarvinek-check: checks the links in local HTML files from the command line.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/check_command.h"

namespace {

zarvinek::TerminalInfo QueryTerminal() {
  zarvinek::TerminalInfo terminal;
  terminal.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
  terminal.outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  winsize size{};
  if (terminal.errIsTerminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0)
    terminal.columns = size.ws_col;
  struct stat out {};
  if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode))
    terminal.outFile = {std::uint64_t(out.st_dev), std::uint64_t(out.st_ino)};
  return terminal;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    return zarvinek::RunCheckCommand(args, std::cout, std::cerr, QueryTerminal());
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "zarvinek-check: out of memory\n";
    return zarvinek::kExitTrouble;
  }
}
