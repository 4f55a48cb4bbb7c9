// Velmorant: a teaching animation of a two-pole machine's turning field.
#include <QApplication>
#include <QDir>

#include <iostream>

#include "VelmorantA.h"
#include "render/Export.h"

namespace {

// Chooses the platform when the user has not: the display we were given, and
// offscreen as the fallback so that a missing or dead display is not a crash.
void ChoosePlatform() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    return;
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
  else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
  else
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Without a display the window cannot open: say so, and write a full turn as a GIF.
int RunWithoutDisplay() {
  std::cerr << "velmorant: no display could be opened (DISPLAY is "
            << (qEnvironmentVariableIsEmpty("DISPLAY") ? "not set" : "unreachable")
            << "), so the window cannot be shown.\n"
               "velmorant: writing one full turn of the animation as a GIF instead.\n";
  QStringList Errors;
  vm::TForm1 Form([&Errors](const QString& Message) { Errors << Message; });
  if (!Errors.isEmpty()) {
    std::cerr << "velmorant: " << Errors.join("; ").toStdString() << "\n";
    return 1;
  }
  const QString Path = QDir::current().absoluteFilePath(QStringLiteral("velmorant-animation.gif"));
  try {
    vm::WriteAnimation(Form, Path, vm::TAnimationOptions{});
  } catch (const std::exception& E) {
    std::cerr << "velmorant: " << E.what() << "\n";
    return 1;
  }
  std::cout << Path.toStdString() << "\n";
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  ChoosePlatform();
  QApplication Application(argc, argv);
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    return RunWithoutDisplay();
  vm::TForm1 Form1;
  Form1.show();
  return Application.exec();
}
