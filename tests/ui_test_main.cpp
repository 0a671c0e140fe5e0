// The main() of ui_tests: the platform runs on Qt's offscreen platform,
// started once for all the tests of the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QString>
#include <QtGlobal>

#include "platform/win16/application.h"

namespace {

// Qt's offscreen platform warns of every window whose size hints it cannot
// pass on; nothing is wrong, so the tests' output is spared that line.
QtMessageHandler qtDefault = nullptr;
void DropOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains("does not support propagateSizeHints"))
    return;
  if (qtDefault)
    qtDefault(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  std::unique_ptr<zarvinek::win16::Win16Application> platform;
  if (!GTEST_FLAG_GET(list_tests)) {
    platform = zarvinek::win16::Win16Application::Start(argv[0]);
    if (!platform)
      return 1;
    qtDefault = qInstallMessageHandler(DropOffscreenNoise);
  }
  return RUN_ALL_TESTS();
}
