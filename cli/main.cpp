// zarvinek-check: checks the links in local HTML files from the command line.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/check_command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    return zarvinek::RunCheckCommand(args, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "zarvinek-check: out of memory\n";
    return zarvinek::kExitTrouble;
  }
}
