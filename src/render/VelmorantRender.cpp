// velmorant-render: writes the window's pictures without a display.
#include <QApplication>

#include <iostream>

#include "render/RenderTool.h"

int main(int argc, char** argv) {
  // Always off screen, unless the caller chose a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  const std::vector<std::string> Args(argv + 1, argv + argc);
  return vm::RunRenderTool(Args, std::cout, std::cerr);
}
