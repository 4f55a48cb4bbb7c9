// velmorant-render: the window's pictures without a display.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vm {

// Exit codes: 0 done, 1 a file could not be written or the field failed, 2 bad usage.
// Needs a QApplication for every subcommand that draws.
int RunRenderTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err);

extern const char* const RenderUsage;

} // namespace vm
