#include "FrameRenderer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace vm {

Single FrameAngle(int Frame) {
  return ToSingle(Extended(Frame) * OneSeventySecond * Pi);
}

namespace {

unsigned Cores() {
  return std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
}

} // namespace

TFrameRendering::TFrameRendering(const TFieldCoefficients& Coefficients,
                                 const TFrameRequest& Request)
    : FCoefficients(Coefficients), FRequest(Request), FReady(FRasterMade.get_future().share()) {
  // One worker first works out the shared powers while the caller goes on; the others
  // wait for them. On a single core Finish does it all.
  if (Cores() < 2)
    return;
  FWorkers.emplace_back([this] {
    Prepare();
    Work();
  });
  for (unsigned I = 2; I < Cores(); ++I)
    FWorkers.emplace_back([this] {
      FReady.wait();
      Work();
    });
}

void TFrameRendering::Prepare() {
  // The per-sample powers do not depend on the rotor angle: worked out once for all frames.
  // A fault there is raised by Finish, where the frames are asked for.
  try {
    FRaster = std::make_unique<TFieldRaster>(FCoefficients, FRequest.Radius);
    FRasterMade.set_value();
  } catch (...) {
    FRasterMade.set_exception(std::current_exception());
  }
}

TFrameRendering::~TFrameRendering() {
  FNext = FrameCount; // nothing new is started
  Join();
}

void TFrameRendering::Join() {
  for (std::thread& T : FWorkers)
    T.join();
  FWorkers.clear();
}

void TFrameRendering::Work() {
  if (!FRaster) // its powers faulted
    return;
  TFieldRaster::TWorkspace Workspace;
  for (int J = FNext++; J < FrameCount; J = FNext++) {
    try {
      auto Frame = std::make_unique<TBitmap>();
      Frame->SetHeight(FRequest.Height);
      Frame->SetWidth(FRequest.Width);
      Frame->SetMonochrome(true);
      FRaster->Draw(Frame->Canvas(), FRequest.CenterX, FRequest.CenterY, FCoefficients,
                    FRequest.RotorCurrent, FrameAngle(J), 0.0f, 0.0f, FRequest.LineStep, Workspace);
      FMade[J] = std::move(Frame);
    } catch (...) {
      FFailure[J] = std::current_exception();
    }
  }
}

void TFrameRendering::Finish(std::vector<std::unique_ptr<TBitmap>>& Frames) {
  if (FWorkers.empty())
    Prepare();
  FReady.get(); // raises the powers' fault, if any
  Work();
  Join();
  for (int J = 0; J < FrameCount; ++J) {
    if (FFailure[J])
      std::rethrow_exception(FFailure[J]);
    Frames.push_back(std::move(FMade[J]));
  }
}

void RenderFrames(const TFieldCoefficients& Coefficients, const TFrameRequest& Request,
                  std::vector<std::unique_ptr<TBitmap>>& Frames) {
  TFrameRendering Rendering(Coefficients, Request);
  Rendering.Finish(Frames);
}

} // namespace vm
