// Starting and ending the Windows 3.1 stand-in: Qt, the stand-in's look,
// and the platform's state. Used by the platform's own main() and by tests.
#pragma once

#include <memory>

#include "platform/win16/win16.h"

namespace zarvinek::win16 {

class Win16Application final {
 public:
  /// Starts Qt for the program `programName`. Qt is given that name only:
  /// the command line belongs to the program, so options such as -style or
  /// -platform change nothing. Sets the stand-in's style, its one system
  /// font and the Czech texts of Qt's own dialogs. Where no display is set,
  /// prints one line on standard error and returns null; where the display
  /// set does not answer (or no window system starts), prints one line and
  /// ends the process with status 1 before Qt would abort.
  static std::unique_ptr<Win16Application> Start(const char* programName);

  /// Destroys every window that is left, then ends Qt.
  ~Win16Application();
  Win16Application(const Win16Application&) = delete;
  Win16Application& operator=(const Win16Application&) = delete;

  /// The program's instance handle, for WinMain.
  HINSTANCE instance() const;

 private:
  struct Runtime;
  explicit Win16Application(std::unique_ptr<Runtime> runtime);
  std::unique_ptr<Runtime> runtime_;
};

/// Writes "PROGRAM: out of memory" to standard error and ends the process
/// at once with exit status 1, where memory has run out (std::bad_alloc).
/// Allocates nothing.
[[noreturn]] void EndForLackOfMemory();

}  // namespace zarvinek::win16
