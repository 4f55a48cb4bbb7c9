// Velmorant: a teaching animation of a two-pole machine's turning field.
#include <QApplication>
#include <QDir>

#include <iostream>

#include "VelmorantA.h"
#include "render/Export.h"

namespace {

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Without a display the window cannot open: say so, and write a full turn as a GIF.
int RunWithoutDisplay(int argc, char** argv) {
  std::cerr << "velmorant: no display (DISPLAY is not set), so the window cannot open.\n"
               "velmorant: writing one full turn of the animation as a GIF instead.\n";
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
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
  if (!HasDisplay())
    return RunWithoutDisplay(argc, argv);
  QApplication Application(argc, argv);
  vm::TForm1 Form1;
  Form1.show();
  return Application.exec();
}
