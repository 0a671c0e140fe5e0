// Fuzzes the reading of a configuration file: the input is the whole file,
// read once as a zarvinek.toml found in the working directory and once as
// the file that --config names. Properties checked beyond "no crash":
//   - the found file is taken exactly when the named one is, unless it is
//     refused for a key that only a named file may hold;
//   - what --print-config prints for a file that was taken is itself a
//     file that is taken, and prints the same settings again.
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/config_file.h"
#include "fuzz/fuzz_check.h"
#include "platform/memory_file_system.h"

namespace zarvinek {
namespace {

struct Reading {
  bool ok = false;
  std::string error;
  std::string settings;  // ConfigText without its comments of where
};

// The settings that ConfigText shows, without what says where each came
// from (a line of another file).
std::string WithoutSources(const std::string& text) {
  std::string kept;
  std::size_t start = text.find('\n') + 1;  // after the line naming the file
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line(text.data() + start, end - start);
    kept.append(line.substr(0, line.find("  #"))).append("\n");
    start = end + 1;
  }
  return kept;
}

Reading Read(std::string_view toml, bool named) {
  MemoryFileSystem files;
  files.AddFile("zarvinek.toml", toml);
  CommandLine commandLine;
  std::vector<std::string> args;
  if (named)
    args = {"--config", "zarvinek.toml"};
  Reading reading;
  if (!ParseArguments(args, commandLine, reading.error))
    return reading;
  std::string read;
  reading.ok = ApplyConfigFile(commandLine, files, read, reading.error);
  if (reading.ok)
    reading.settings = ConfigText(commandLine, read);
  return reading;
}

bool IsRefusedKey(const std::string& error) {
  return error.find("found in the working directory may not set") != std::string::npos;
}

}  // namespace
}  // namespace zarvinek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarvinek;
  std::string_view toml = fuzz::AsText(data, size);
  Reading found = Read(toml, false);
  Reading named = Read(toml, true);
  if (found.ok != named.ok && !(named.ok && IsRefusedKey(found.error)))
    fuzz::Fail(__FILE__, __LINE__, "the found file is read as the named one",
               found.error + " | " + named.error);
  if (named.ok) {
    Reading again = Read(named.settings, true);
    if (!again.ok)
      fuzz::Fail(__FILE__, __LINE__, "what --print-config prints is taken", again.error);
    if (WithoutSources(again.settings) != WithoutSources(named.settings))
      fuzz::Fail(__FILE__, __LINE__, "what --print-config prints gives the same settings",
                 named.settings + "\n---\n" + again.settings);
  }
  return 0;
}
