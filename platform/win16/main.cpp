// The platform's start-up code: what runs before the program's WinMain and
// after it returns.
#include <new>
#include <string>

#include "platform/win16/application.h"
#include "platform/win16/win16.h"

int main(int argc, char** argv) {
  try {
    auto platform = zarvinek::win16::Win16Application::Start(argc > 0 ? argv[0] : nullptr);
    if (!platform)
      return 1;
    // The program gets its command line after its name, as the platform
    // gives it; Qt got none of it.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
      if (i > 1)
        commandLine += ' ';
      commandLine += argv[i];
    }
    return WinMain(platform->instance(), nullptr, commandLine.data(), SW_SHOWNORMAL);
  } catch (const std::bad_alloc&) {
    zarvinek::win16::EndForLackOfMemory();
  }
}
