// The field-line frames of the cross-section: one 1-bit picture per rotor angle j*pi/72,
// j = 0..71, rendered once at start-up.
#pragma once

#include <memory>
#include <vector>

#include "MachineField.h"
#include "platform/Graphics.h"

namespace vm {

inline constexpr int FrameCount = 72;

struct TFrameRequest {
  int Width = 0;
  int Height = 0;
  int CenterX = 0;
  int CenterY = 0;
  int Radius = 0;
  Single RotorCurrent = 0.0f;
  Single LineStep = 0.0f;
};

// The rotor angle of frame j: j * (1/72) * pi in extended precision, as a Single.
Single FrameAngle(int Frame);

// Appends the frames to Frames in order. They are spread over the machine's cores, and each
// is exactly what DrawFieldLines draws on a fresh monochrome bitmap. If a frame fails, the
// frames before it are appended and its exception is raised.
void RenderFrames(const TFieldCoefficients& Coefficients, const TFrameRequest& Request,
                  std::vector<std::unique_ptr<TBitmap>>& Frames);

} // namespace vm
