// Cost of the field model at the demonstration's settings: one potential, one frame drawn
// plainly, the prepared raster and one frame through it, and the 72 start-up frames.
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "FrameRenderer.h"
#include "MachineField.h"
#include "platform/Graphics.h"

namespace vm {
namespace {

constexpr int Width = 304, Height = 318, CenterX = 152, CenterY = 159, Radius = 130;
constexpr Single Current = 12, LineStep = 6.2831852e-4f;

const TFieldCoefficients& Coefficients() {
  static const TFieldCoefficients C = [] {
    TFieldCoefficients R{};
    SetDemonstrationDistribution(R);
    InitDemonstrationCoefficients(R);
    return R;
  }();
  return C;
}

std::unique_ptr<TBitmap> MonoFrame() {
  auto B = std::make_unique<TBitmap>();
  B->SetHeight(Height);
  B->SetWidth(Width);
  B->SetMonochrome(true);
  return B;
}

void BM_FieldPotential(benchmark::State& State) {
  TFieldSolution S;
  ExciteField(S, Coefficients(), Current, FrameAngle(7), 0, 0);
  // Points in every region inside the disc, so that no single branch is favoured.
  const Single Points[][2] = {{20.5f, 31}, {60, 70.5f}, {-40.5f, 78}, {100, -50.5f}, {-7, 120.5f}};
  std::size_t I = 0;
  for (auto _ : State) {
    const Single* P = Points[I++ % 5];
    benchmark::DoNotOptimize(FieldPotential(S, P[0], P[1], P[0] * P[0] + P[1] * P[1]));
  }
}
BENCHMARK(BM_FieldPotential);

// A frame only ever adds black pixels, so drawing over the same bitmap costs the same.
void BM_DrawFieldLines(benchmark::State& State) {
  auto B = MonoFrame();
  for (auto _ : State)
    DrawFieldLines(B->Canvas(), CenterX, CenterY, Radius, Coefficients(), Current, FrameAngle(7), 0,
                   0, LineStep);
}
BENCHMARK(BM_DrawFieldLines)->Unit(benchmark::kMillisecond);

void BM_FieldRasterPrepare(benchmark::State& State) {
  for (auto _ : State) {
    TFieldRaster Raster(Coefficients(), Radius);
    benchmark::DoNotOptimize(Raster);
  }
}
BENCHMARK(BM_FieldRasterPrepare)->Unit(benchmark::kMillisecond);

void BM_FieldRasterDraw(benchmark::State& State) {
  const TFieldRaster Raster(Coefficients(), Radius);
  auto B = MonoFrame();
  TFieldRaster::TWorkspace Workspace; // as each worker keeps one
  for (auto _ : State)
    Raster.Draw(B->Canvas(), CenterX, CenterY, Coefficients(), Current, FrameAngle(7), 0, 0,
                LineStep, Workspace);
}
BENCHMARK(BM_FieldRasterDraw)->Unit(benchmark::kMillisecond);

// Start-up as the window does it, threads and all: wall time is what the user waits.
void BM_RenderFrames(benchmark::State& State) {
  TFrameRequest Request;
  Request.Width = Width;
  Request.Height = Height;
  Request.CenterX = CenterX;
  Request.CenterY = CenterY;
  Request.Radius = Radius;
  Request.RotorCurrent = Current;
  Request.LineStep = LineStep;
  for (auto _ : State) {
    std::vector<std::unique_ptr<TBitmap>> Frames;
    RenderFrames(Coefficients(), Request, Frames);
    benchmark::DoNotOptimize(Frames.data());
  }
}
BENCHMARK(BM_RenderFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vm

int main(int argc, char** argv) {
  // Bitmaps go through Qt's raster engine; no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
