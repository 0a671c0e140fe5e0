// Writes the awkward site of a seed (tests/site_generator.h) into a
// directory and prints the arguments of its run, one a line, for
// compare_builds.sh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tests/site_generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: awkward_site SEED DIRECTORY\n");
    return 2;
  }
  try {
    const auto seed = std::uint32_t(std::strtoul(argv[1], nullptr, 10));
    for (const std::string& argument : zarvinek::testing::WriteAwkwardSite(argv[2], seed))
      std::printf("%s\n", argument.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "awkward_site: %s\n", error.what());
    return 1;
  }
  return 0;
}
