// Saves a picture of the whole screen (QScreen::grabWindow(0)) as PNG and
// says whether anything is drawn on it: exit 0 when the picture has more
// than one colour, 2 when it is blank, 1 when it could not be taken.
//   grab_screen <out.png>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: grab_screen <out.png>\n");
    return 1;
  }
  QGuiApplication app(argc, argv);
  QScreen* pantalla = QGuiApplication::primaryScreen();
  if (!pantalla) return 1;
  const QImage imagen = pantalla->grabWindow(0).toImage();
  if (imagen.isNull() || !imagen.save(QString::fromLocal8Bit(argv[1]), "PNG")) return 1;
  const QRgb primero = imagen.pixel(0, 0);
  int distintos = 0;
  for (int y = 0; y < imagen.height(); ++y)
    for (int x = 0; x < imagen.width(); ++x)
      if (imagen.pixel(x, y) != primero) ++distintos;
  std::printf("%dx%d, %d pixels differ from the corner's colour\n", imagen.width(), imagen.height(), distintos);
  return distintos > 0 ? 0 : 2;
}
