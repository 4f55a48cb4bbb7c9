// The demonstration window: the cross-section of the machine with its turning field
// lines on the left, the developed air gap with its travelling field wave on the right.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "FrameRenderer.h"
#include "MachineField.h"
#include "platform/Graphics.h"

class QFrame;
class QPushButton;
class QScrollBar;
class QTimer;

namespace Ui {
class TForm1;
}

namespace vm {

class TImage;

class TForm1 : public QWidget {
  Q_OBJECT
public:
  // Shows an exception's text to the user; by default in a message box.
  using TErrorReporter = std::function<void(const QString& Message)>;

  explicit TForm1(TErrorReporter Reporter = {}, QWidget* Parent = nullptr);
  ~TForm1() override;

  // Components, created from the window description; the window owns them.
  QFrame* Panel1;
  QPushButton* Start;
  QFrame* Panel3;
  TImage* Image1;
  QTimer* Timer1;
  QScrollBar* ScrollBar1;
  TImage* Image2;
  QPushButton* Fill;

  // Event handlers. Each one reports an exception instead of letting it leave.
  void StartClick(QObject* Sender);
  void Timer1Timer(QObject* Sender);
  void FormCreate(QObject* Sender);
  void ScrollBar1Change(QObject* Sender);
  void StartFill(QObject* Sender);

  // Read-only state, and a way to set the step counter for the headless renderer.
  std::int32_t Step() const { return FStep; }
  void SetStep(std::int32_t Step) { FStep = Step; }
  bool FillMode() const { return FFill; }
  const std::vector<std::unique_ptr<TBitmap>>& Frames() const { return FFrames; }

  // The counter wraps here, a multiple of the 144 steps of a turn, so that doubling it
  // never leaves the 32-bit range and no picture changes.
  static constexpr std::int32_t StepWrap = (std::int32_t(1) << 30) / 144 * 144;

private:
  template <typename TAction> void Guarded(TAction&& Action);
  void PrepareSectionView();
  void PrepareDiagramView();
  void RenderFieldFrames(const TFieldCoefficients& Coefficients);
  TFrameRequest SectionFrameRequest() const;
  void ComposeSectionView(TBitmap& Scratch);
  void ComposeDiagramView(TBitmap& Scratch);
  void DrawRotorLabel(TCanvas& Canvas, int X);

  std::unique_ptr<Ui::TForm1> FUi;
  TErrorReporter FReporter;
  std::int32_t FStep = 0;
  std::vector<std::unique_ptr<TBitmap>> FFrames;
  std::unique_ptr<TFrameRendering> FPendingFrames; // only while FormCreate runs
  std::unique_ptr<TBitmap> FSectionBackground;
  std::unique_ptr<TBitmap> FDiagramBackground;
  std::int32_t FCenterX = 0;
  std::int32_t FCenterY = 0;
  std::int32_t FQuarterX = 0;
  std::int32_t FStatorRow = 0;
  std::int32_t FRotorRow = 0;
  bool FFill = false;
};

// The timer interval for a scroll-bar position: 1000 / position ms, ties to even.
int IntervalForPosition(int Position);

// The rotor's x in the developed view at step n, before the picture's own offset.
std::int32_t RotorOffset(std::int32_t Step);

} // namespace vm
