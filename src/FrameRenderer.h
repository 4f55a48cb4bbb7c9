// The field-line frames of the cross-section: one 1-bit picture per rotor angle j*pi/72,
// j = 0..71, rendered once at start-up.
#pragma once

#include <atomic>
#include <exception>
#include <future>
#include <memory>
#include <thread>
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

// The frames of one request, rendered on the machine's other cores from the moment it is
// made, so that the caller can go on with other work; Finish lends the calling thread to
// the frames still left. Made after the coefficients are complete; the record is copied.
class TFrameRendering {
public:
  TFrameRendering(const TFieldCoefficients& Coefficients, const TFrameRequest& Request);
  // Waits for the workers; frames not handed over by Finish are dropped.
  ~TFrameRendering();
  TFrameRendering(const TFrameRendering&) = delete;
  TFrameRendering& operator=(const TFrameRendering&) = delete;

  // Appends the frames to Frames in order, each exactly what DrawFieldLines draws on a
  // fresh monochrome bitmap. If a frame fails, the frames before it are appended and its
  // exception is raised.
  void Finish(std::vector<std::unique_ptr<TBitmap>>& Frames);

private:
  void Prepare();
  void Work();
  void Join();

  const TFieldCoefficients FCoefficients;
  const TFrameRequest FRequest;
  std::unique_ptr<TFieldRaster> FRaster;
  std::promise<void> FRasterMade;
  std::shared_future<void> FReady;
  std::unique_ptr<TBitmap> FMade[FrameCount];
  std::exception_ptr FFailure[FrameCount];
  std::atomic<int> FNext{0};
  std::vector<std::thread> FWorkers;
};

// All frames at once: a rendering finished on the spot.
void RenderFrames(const TFieldCoefficients& Coefficients, const TFrameRequest& Request,
                  std::vector<std::unique_ptr<TBitmap>>& Frames);

} // namespace vm
