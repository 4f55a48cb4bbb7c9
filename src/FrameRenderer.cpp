#include "FrameRenderer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace vm {

Single FrameAngle(int Frame) {
  return ToSingle(Extended(Frame) * OneSeventySecond * Pi);
}

void RenderFrames(const TFieldCoefficients& Coefficients, const TFrameRequest& Request,
                  std::vector<std::unique_ptr<TBitmap>>& Frames) {
  // The per-sample powers do not depend on the rotor angle: worked out once for all frames.
  const unsigned Cores = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
  const TFieldRaster Raster(Coefficients, Request.Radius, Cores);

  std::unique_ptr<TBitmap> Made[FrameCount];
  std::exception_ptr Failure[FrameCount];
  std::atomic<int> Next{0};
  auto Work = [&] {
    TFieldRaster::TWorkspace Workspace;
    for (int J = Next++; J < FrameCount; J = Next++) {
      try {
        auto Frame = std::make_unique<TBitmap>();
        Frame->SetHeight(Request.Height);
        Frame->SetWidth(Request.Width);
        Frame->SetMonochrome(true);
        Raster.Draw(Frame->Canvas(), Request.CenterX, Request.CenterY, Coefficients,
                    Request.RotorCurrent, FrameAngle(J), 0.0f, 0.0f, Request.LineStep, Workspace);
        Made[J] = std::move(Frame);
      } catch (...) {
        Failure[J] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> Helpers;
  for (unsigned I = 1; I < Cores; ++I)
    Helpers.emplace_back(Work);
  Work();
  for (std::thread& T : Helpers)
    T.join();

  for (int J = 0; J < FrameCount; ++J) {
    if (Failure[J])
      std::rethrow_exception(Failure[J]);
    Frames.push_back(std::move(Made[J]));
  }
}

} // namespace vm
