#include "platform/win16/x11.h"

#include <qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zarvinek::win16 {
namespace {

xcb_connection_t* ConnectionOf(QWidget& window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !window.windowHandle())
    return nullptr;
  return x11->connection();
}

}  // namespace

std::optional<QSize> ServerClientSize(QWidget& window) {
  xcb_connection_t* connection = ConnectionOf(window);
  if (!connection)
    return std::nullopt;
  auto id = static_cast<xcb_window_t>(window.winId());
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (!reply)
    return std::nullopt;
  qreal ratio = window.devicePixelRatioF();
  QSize size(static_cast<int>(std::lround(reply->width / ratio)),
             static_cast<int>(std::lround(reply->height / ratio)));
  std::free(reply);
  return size;
}

bool RequestServerClientGeometry(QWidget& window, const QRect& client) {
  xcb_connection_t* connection = ConnectionOf(window);
  if (!connection)
    return false;
  qreal ratio = window.devicePixelRatioF();
  const std::uint32_t values[] = {
      static_cast<std::uint32_t>(std::lround(client.x() * ratio)),
      static_cast<std::uint32_t>(std::lround(client.y() * ratio)),
      static_cast<std::uint32_t>(std::lround(client.width() * ratio)),
      static_cast<std::uint32_t>(std::lround(client.height() * ratio)),
  };
  xcb_configure_window(connection, static_cast<xcb_window_t>(window.winId()),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(connection);
  return true;
}

}  // namespace zarvinek::win16
