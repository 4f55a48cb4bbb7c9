// The window's costs: creation with all 72 frames, one animation step with both views
// composed and shown, the 1-bit overlay alone, and the full-turn GIF.
#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "VelmorantA.h"
#include "platform/Graphics.h"
#include "render/Export.h"

namespace vm {
namespace {

void Quiet(const QString&) {}

// One shown window for the benchmarks that do not measure creation, made on first use so
// that repeated runs of a benchmark do not pay for creation again.
TForm1& SharedForm() {
  static TForm1* Form = [] {
    auto* F = new TForm1(Quiet);
    F->show(); // so that the immediate repaints really paint
    return F;
  }();
  return *Form;
}

void BM_FormCreate(benchmark::State& State) {
  for (auto _ : State) {
    TForm1 Form(Quiet);
    benchmark::DoNotOptimize(Form.Frames().size());
  }
}
BENCHMARK(BM_FormCreate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnimationStep(benchmark::State& State) {
  TForm1& Form = SharedForm();
  Form.StartFill(nullptr);
  for (auto _ : State)
    Form.Timer1Timer(nullptr);
}
BENCHMARK(BM_AnimationStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FrameOverlay(benchmark::State& State) {
  TForm1& Form = SharedForm();
  TBitmap Picture;
  Picture.SetHeight(318);
  Picture.SetWidth(304);
  Picture.Canvas().CopyMode = SRCAND;
  int Frame = 0;
  for (auto _ : State) {
    Picture.Canvas().Draw(0, 0, *Form.Frames()[std::size_t(Frame)]);
    Frame = (Frame + 1) % 72;
  }
}
BENCHMARK(BM_FrameOverlay)->Unit(benchmark::kMicrosecond);

void BM_FullTurnGif(benchmark::State& State) {
  TForm1& Form = SharedForm();
  QTemporaryDir Dir;
  for (auto _ : State)
    WriteAnimation(Form, Dir.filePath(QStringLiteral("turn.gif")), TAnimationOptions{});
}
BENCHMARK(BM_FullTurnGif)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vm

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
