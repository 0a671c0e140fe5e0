#include "platform/win16/application.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win16/internal.h"

namespace zarvinek::win16 {
namespace {

/// The stand-in's "system font": a face that every Debian desktop has
/// (fonts-dejavu-core), at a pixel size at which every caption of the
/// program fits its control.
constexpr const char* kSystemFontFamily = "DejaVu Sans";
constexpr int kSystemFontPixels = 12;

std::string DisplayName() {
  const char* display = std::getenv("DISPLAY");
  return display && *display ? display : "";
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

void NoDisplay(const std::string& program, const std::string& why) {
  std::fprintf(stderr, "%s: cannot open a display: %s\n", program.c_str(), why.c_str());
  std::fflush(stderr);
}

// While Qt starts, its messages are held back: if it cannot start, one line
// of ours replaces them all and the process ends before Qt aborts.
std::string startingProgram;
std::vector<std::string> heldMessages;

void HoldStartMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    heldMessages.push_back(message.toStdString());
    return;
  }
  std::string display = DisplayName();
  NoDisplay(startingProgram, display.empty()
                                 ? "no window system answered (" + message.toStdString() + ")"
                                 : "the display \"" + display + "\" does not answer");
  _exit(1);
}

void UseSystemLook(QApplication& application) {
  if (QStyle* style = QStyleFactory::create("Fusion")) {
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
  }
  QFont font(kSystemFontFamily);
  font.setPixelSize(kSystemFontPixels);
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
  // Qt's own dialogs (file dialogs, the buttons of message boxes) speak the
  // program's language.
  auto* translator = new QTranslator(&application);
  if (translator->load(QLocale(QLocale::Czech), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  }
}

Win16Instance programInstance;

}  // namespace

void EndForLackOfMemory() {
  // The name as it was given at start, or the program's own: nothing here
  // may allocate.
  const char* program = startingProgram.empty() ? "zarvinek" : startingProgram.c_str();
  std::fputs(program, stderr);
  std::fputs(": out of memory\n", stderr);
  std::fflush(stderr);
  _exit(1);
}

struct Win16Application::Runtime {
  int argc = 1;
  std::string name;
  char* argv[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> application;
};

Win16Application::Win16Application(std::unique_ptr<Runtime> runtime)
    : runtime_(std::move(runtime)) {}

std::unique_ptr<Win16Application> Win16Application::Start(const char* programName) {
  std::string name = programName && *programName ? programName : "zarvinek";
  std::string program = name.substr(name.rfind('/') + 1);
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    NoDisplay(program, "DISPLAY is not set");
    return nullptr;
  }
  auto runtime = std::make_unique<Runtime>();
  runtime->name = name;
  runtime->argv[0] = runtime->name.data();
  startingProgram = program;
  QApplication::setDesktopSettingsAware(false);  // the look is the stand-in's, not the desktop's
  QtMessageHandler previous = qInstallMessageHandler(HoldStartMessages);
  runtime->application = std::make_unique<QApplication>(runtime->argc, runtime->argv);
  qInstallMessageHandler(previous);
  for (const std::string& message : heldMessages)
    std::fprintf(stderr, "%s\n", message.c_str());
  heldMessages.clear();
  runtime->application->setQuitOnLastWindowClosed(false);
  UseSystemLook(*runtime->application);
  return std::unique_ptr<Win16Application>(new Win16Application(std::move(runtime)));
}

Win16Application::~Win16Application() {
  ResetState();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

HINSTANCE Win16Application::instance() const {
  return &programInstance;
}

}  // namespace zarvinek::win16
