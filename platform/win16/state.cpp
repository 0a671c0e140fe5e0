#include "platform/win16/state.h"

#include <QWidget>

#include "platform/win16/internal.h"

namespace zarvinek::win16 {
namespace {

/// The four records of the one platform of the process. Never destroyed:
/// widgets may still look a window up while Qt ends.
struct Platform {
  WindowRegistry registry;
  MessageQueue queue;
  CursorState cursors;
  TestHooks hooks;
};

Platform& ThePlatform() {
  static Platform* platform = new Platform;
  return *platform;
}

}  // namespace

WindowRegistry::WindowRegistry() {
  for (const char* name : {"Button", "Static", "Edit", "Listbox"}) {
    auto windowClass = std::make_unique<WindowClass>();
    windowClass->name = name;
    windowClass->procedure = ControlProcedure;
    windowClass->builtIn = true;
    classes.push_back(std::move(windowClass));
  }
}

WindowRegistry& Registry() {
  return ThePlatform().registry;
}
MessageQueue& Queue() {
  return ThePlatform().queue;
}
CursorState& Cursors() {
  return ThePlatform().cursors;
}
TestHooks& Hooks() {
  return ThePlatform().hooks;
}

void ResetState() {
  Platform& platform = ThePlatform();
  ClearCursor();
  // Top-level widgets own their children's widgets: delete those once no
  // record is left to find, then start every record afresh.
  std::vector<QWidget*> topLevels;
  for (auto& [handle, record] : platform.registry.windows) {
    if (!record->parent && record->widget)
      topLevels.push_back(record->widget.data());
  }
  platform.registry.windows.clear();
  platform.registry.byWidget.clear();
  for (QWidget* widget : topLevels)
    delete widget;
  platform.registry = WindowRegistry();
  platform.queue = MessageQueue();
  platform.cursors = CursorState();
  platform.hooks = TestHooks();
}

}  // namespace zarvinek::win16
