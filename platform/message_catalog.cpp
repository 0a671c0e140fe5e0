#include "platform/message_catalog.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zarvinek {
namespace {

// The locale name that decides the language of messages, as POSIX orders
// the variables; empty when none is set.
std::string_view MessagesLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0')
      return value;
  }
  return {};
}

// "share/locale" beside the directory of the running program (the build
// tree's cli/ and build/share/locale, or /usr/bin and /usr/share/locale);
// empty when the program cannot be found or the directory is not there.
std::string OwnLocaleDirectory() {
  std::string program(4096, '\0');
  ssize_t length = readlink("/proc/self/exe", program.data(), program.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= program.size())
    return {};
  program.resize(static_cast<std::size_t>(length));
  std::size_t slash = program.rfind('/');
  if (slash == std::string::npos)
    return {};
  std::string tree = program.substr(0, slash);
  slash = tree.rfind('/');
  if (slash == std::string::npos)
    return {};
  std::string directory = tree.substr(0, slash) + "/share/locale";
  return access(directory.c_str(), X_OK) == 0 ? directory : std::string();
}

}  // namespace

void UseMessageCatalog(const char* domain, const char* installedDirectory) {
  if (std::setlocale(LC_MESSAGES, "") == nullptr) {
    // The locale is not installed (a container often has C.UTF-8 alone):
    // gettext then ignores the language, unless the messages' locale is
    // not "C" and LANGUAGE names it.
    std::string_view name = MessagesLocaleName();
    std::string language(name.substr(0, name.find_first_of(".@")));
    if (!language.empty() && language != "C" && language != "POSIX" &&
        std::setlocale(LC_MESSAGES, "C.UTF-8") != nullptr)
      setenv("LANGUAGE", language.c_str(), 0);
  }
  std::string own = OwnLocaleDirectory();
  bindtextdomain(domain, own.empty() ? installedDirectory : own.c_str());
  bind_textdomain_codeset(domain, "UTF-8");
}

}  // namespace zarvinek
