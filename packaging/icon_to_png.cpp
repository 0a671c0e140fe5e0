// Build helper: writes the program's icon "TheIcon" (an XPM in ui/resources)
// as the PNG file that the desktop entry shows, so that the menu and the
// window show one and the same picture.
//
// Usage: icon_to_png SOURCE TARGET.png
// Exits with 1, naming the file, when SOURCE cannot be read, is not 32 x 32
// pixels (the size of the icon directory that it is installed into), or
// TARGET cannot be written.
#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

constexpr int kIconSize = 32;

int Fail(const char* what, const QString& file) {
  std::fprintf(stderr, "icon_to_png: %s '%s'\n", what, file.toLocal8Bit().constData());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_to_png SOURCE TARGET.png\n");
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString target = QString::fromLocal8Bit(argv[2]);

  const QImage icon(source);
  if (icon.isNull()) {
    return Fail("cannot read the icon", source);
  }
  if (icon.width() != kIconSize || icon.height() != kIconSize) {
    return Fail("the icon is not 32 x 32 pixels:", source);
  }
  if (!icon.save(target, "PNG")) {
    return Fail("cannot write", target);
  }
  return 0;
}
