// render_icon: draws the program's SVG icon as a square PNG of one size, for the icon theme.
// Run at build time, so the picture in the theme is always the one the program shows.
//
// Usage: render_icon SVG PNG SIZE

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <cstdio>

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "render_icon: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  const QGuiApplication app(argc, argv);
  if (argc != 4) return Fail(QStringLiteral("usage: render_icon SVG PNG SIZE"));
  const QString svgPath = QString::fromLocal8Bit(argv[1]);
  const QString pngPath = QString::fromLocal8Bit(argv[2]);
  bool isNumber = false;
  const int size = QString::fromLocal8Bit(argv[3]).toInt(&isNumber);
  if (!isNumber || size < 1 || size > 4096)
    return Fail(QStringLiteral("the size \"%1\" is not a number of pixels from 1 to 4096")
                    .arg(QString::fromLocal8Bit(argv[3])));

  QSvgRenderer renderer(svgPath);
  if (!renderer.isValid()) return Fail(svgPath + QStringLiteral(": not a readable SVG picture"));

  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();

  // Written under a temporary name and renamed at the end, so a failed run leaves no PNG that
  // the build would take as done.
  QSaveFile file(pngPath);
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
    return Fail(pngPath + QStringLiteral(": ") + file.errorString());
  return 0;
}
