/*
 * The machine's window, which shows two animated views: a cross-section of the machine with field
 * lines, and a developed view of the rotor and stator rows. Each view is built once as a
 * background. On every timer tick the moving parts for step FStep are laid over a copy of that
 * background and the result is drawn to the shown picture. FormCreate must run before any tick,
 * because it fills the backgrounds, the centres and rows they read, and FFrames. Every handler
 * runs through Guarded, so a thrown exception ends up as one message to the reporter.
 */
#include "VelmorantA.h"

#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

#include "DrawRoutines.h"
#include "FrameRenderer.h"
#include "platform/TImage.h"
#include "ui_VelmorantA.h"

namespace vm {

namespace {

// Field lines: the rotor coil alone at current 12, one line per 2*pi*1e-4 of potential.
constexpr Single FrameRotorCurrent = 12.0f;
constexpr Single FrameLineStep = 6.2831852e-4f;
constexpr int FrameRadius = 130;

// Developed view.
constexpr int ArrowReach = 60;
constexpr int WaveHeight = 37;
constexpr int LabelHeight = 24;
constexpr Single LabelIndexScale = 0.9f;
constexpr int LabelRise = 70;
constexpr Single DiagramConductorRadius = 6.0f;
constexpr Single SectionConductorRadius = 5.0f;

// Narrows the extended-precision geometry to the Single coordinates the drawing routines take.
Single F(Extended Value) {
  return ToSingle(Value);
}

} // namespace

// The tick interval in milliseconds is 1000 divided by the scroll bar position, rounded. For
// example, position 3 gives 333 ms, and a higher position gives a faster animation.
int IntervalForPosition(int Position) {
  return Round(1000.0L / Extended(Position));
}

// Step 72 gives 200, which is half the 400-pixel period, and step 144 wraps back to 0. Step 10
// gives 27.8, which rounds to 28.
std::int32_t RotorOffset(std::int32_t Step) {
  // 400 pixels a turn of 144 steps; 25n/9 never falls on a tie.
  return static_cast<std::int32_t>(Round64(2.0L * Extended(Step) * OneSeventySecond * 100.0L) %
                                   400);
}

// Without a reporter, errors go to a critical message box. A caller can pass one that collects
// them instead, so that construction never blocks on a dialog.
TForm1::TForm1(TErrorReporter Reporter, QWidget* Parent)
    : QWidget(Parent), FUi(std::make_unique<Ui::TForm1>()), FReporter(std::move(Reporter)) {
  if (!FReporter)
    FReporter = [this](const QString& Message) {
      QMessageBox::critical(this, windowTitle(), Message);
    };
  // The widget pointers and Timer1 must exist before FormCreate runs, because it reads ScrollBar1
  // and sets Timer1's interval.
  FUi->setupUi(this);
  Panel1 = FUi->Panel1;
  Start = FUi->Start;
  Panel3 = FUi->Panel3;
  Image1 = FUi->Image1;
  ScrollBar1 = FUi->ScrollBar1;
  Image2 = FUi->Image2;
  Fill = FUi->Fill;
  Timer1 = new QTimer(this);
  Timer1->setInterval(150);

  // A fixed dialog frame around a client area of the described size, in the old face.
  QFont WindowFont(QStringLiteral("DejaVu Sans"));
  WindowFont.setPixelSize(11);
  setFont(WindowFont);
  // Freezes the size that setupUi gave the form.
  setFixedSize(width(), height());
  move(-1, 118);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // Each handler is wrapped so that an exception becomes a report rather than escaping into Qt's
  // event loop.
  connect(Start, &QPushButton::clicked, this, [this] { Guarded([this] { StartClick(Start); }); });
  connect(Fill, &QPushButton::clicked, this, [this] { Guarded([this] { StartFill(Fill); }); });
  connect(ScrollBar1, &QScrollBar::valueChanged, this,
          [this] { Guarded([this] { ScrollBar1Change(ScrollBar1); }); });
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(Timer1); }); });

  // Runs last, once every widget is in place; a failure here is reported rather than thrown out of
  // the constructor.
  Guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

// Catches anything Action throws. A std::exception passes its what() text on, and anything else is
// reported as unknown.
template <typename TAction> void TForm1::Guarded(TAction&& Action) {
  try {
    Action();
  } catch (const std::exception& E) {
    FReporter(QString::fromUtf8(E.what()));
  } catch (...) {
    FReporter(QStringLiteral("Unknown error"));
  }
}

void TForm1::FormCreate(QObject*) {
  FFill = false;
  TFieldCoefficients Coefficients;
  // The distribution is set before the coefficients are worked out from it.
  SetDemonstrationDistribution(Coefficients);
  FStep = 0;
  Timer1->setInterval(IntervalForPosition(ScrollBar1->value()));
  InitDemonstrationCoefficients(Coefficients);
  FFrames.clear();
  // Must come before SectionFrameRequest, since it sets FCenterX and FCenterY, which the request
  // carries.
  PrepareSectionView();
  // The frames need only the coefficients and the section's centre: they are rendered on
  // the other cores while the developed view is prepared here, and handed over below. If
  // anything fails first, the rendering is stopped before the window can show.
  const auto Stop = qScopeGuard([this] { FPendingFrames.reset(); });
  FPendingFrames = std::make_unique<TFrameRendering>(Coefficients, SectionFrameRequest());
  PrepareDiagramView();
  // On success this moves FPendingFrames out, so the scope guard's reset then does nothing.
  RenderFieldFrames(Coefficients);
}

void TForm1::StartClick(QObject*) {
  if (Timer1->isActive())
    Timer1->stop();
  else
    Timer1->start();
  // The caption names the action the next click will take.
  Start->setText(Timer1->isActive() ? QStringLiteral("Stop") : QStringLiteral("Start"));
}

void TForm1::ScrollBar1Change(QObject*) {
  Timer1->setInterval(IntervalForPosition(ScrollBar1->value()));
}

// Once set, the fill stays on; it shows from the next tick's diagram onwards.
void TForm1::StartFill(QObject*) {
  FFill = true;
}

// Both views are built in fresh scratch bitmaps, and the guard frees them even when composing
// throws. FStep runs 0..StepWrap-1 and then starts again at 0.
void TForm1::Timer1Timer(QObject*) {
  auto SectionScratch = std::make_unique<TBitmap>();
  auto DiagramScratch = std::make_unique<TBitmap>();
  const auto Free = qScopeGuard([&] {
    SectionScratch.reset();
    DiagramScratch.reset();
  });
  ComposeSectionView(*SectionScratch);
  ComposeDiagramView(*DiagramScratch);
  FStep = FStep + 1 >= StepWrap ? 0 : FStep + 1;
}

// The background holds the iron, the green stator conductors at the top and bottom of the bore,
// and the stator arrow. The shown picture also gets the red rotor conductors at step 0: the dot on
// top and the cross below, where ComposeSectionView puts them for N = 0.
void TForm1::PrepareSectionView() {
  FSectionBackground = std::make_unique<TBitmap>();
  TBitmap& Back = *FSectionBackground;
  Back.SetHeight(Image1->height());
  Back.SetWidth(Image1->width());
  Back.SetIgnorePalette(true);
  FCenterX = Back.Width() / 2;
  FCenterY = Back.Height() / 2;
  const Single CX = FCenterX, CY = FCenterY;

  TCanvas& C = Back.Canvas();
  DrawCrossSection(C, clSilver, clSilver, DemoRotorRadius, DemoBoreRadius, DemoOuterRadius, CX, CY);
  DrawDotConductor(C, clGreen, CX, F(CY - DemoBoreRadius), SectionConductorRadius);
  DrawCrossConductor(C, clGreen, CX, F(CY + DemoBoreRadius), SectionConductorRadius);
  DrawArrow(C, 2, clGreen, CX, CY, CX + 150, CY, 10);

  TCanvas& Shown = Image1->Canvas();
  Shown.Draw(0, 0, Back);
  DrawDotConductor(Shown, clRed, CX, F(CY - DemoRotorRadius), SectionConductorRadius);
  DrawCrossConductor(Shown, clRed, CX, F(CY + DemoRotorRadius), SectionConductorRadius);
  Image1->Repaint();
}

TFrameRequest TForm1::SectionFrameRequest() const {
  TFrameRequest Request;
  Request.Width = Image1->width();
  Request.Height = Image1->height();
  Request.CenterX = FCenterX;
  Request.CenterY = FCenterY;
  Request.Radius = FrameRadius;
  Request.RotorCurrent = FrameRotorCurrent;
  Request.LineStep = FrameLineStep;
  return Request;
}

// Collects the frames started in FormCreate. If none are pending, for example on a later call, it
// starts a rendering here and waits for it in Finish.
void TForm1::RenderFieldFrames(const TFieldCoefficients& Coefficients) {
  std::unique_ptr<TFrameRendering> Rendering = std::move(FPendingFrames);
  if (!Rendering)
    Rendering = std::make_unique<TFrameRendering>(Coefficients, SectionFrameRequest());
  Rendering->Finish(FFrames);
}

void TForm1::ComposeSectionView(TBitmap& Scratch) {
  // N is the rotor angle in units of pi. A full turn takes 144 steps, so FStep 36 gives N = 0.5,
  // the arrow pointing straight up, and the dot conductor at the left of the rotor.
  const Extended N = Extended(FStep) * OneSeventySecond;
  Scratch.SetHeight(Image1->height());
  Scratch.SetWidth(Image1->width());
  TCanvas& C = Scratch.Canvas();
  C.CopyMode = SRCCOPY;
  C.Draw(0, 0, *FSectionBackground);
  // SRCAND lets only the dark field lines mark the copied background; white in the frame leaves it
  // unchanged.
  C.CopyMode = SRCAND;
  // The frame picture repeats every 72 steps, so FFrames must hold at least 72 entries; otherwise
  // at() throws and Guarded reports the error.
  C.Draw(0, 0, *FFrames.at(std::size_t(FStep % 72)));

  const Extended R = DemoRotorRadius;
  const Extended Dot = (N + 0.5L) * Pi;
  DrawDotConductor(C, clRed, F(FCenterX + R * std::cos(Dot)), F(FCenterY - R * std::sin(Dot)),
                   SectionConductorRadius);
  const Extended Cross = (N - 0.5L) * Pi;
  DrawCrossConductor(C, clRed, F(FCenterX + R * std::cos(Cross)), F(FCenterY - R * std::sin(Cross)),
                     SectionConductorRadius);
  const Extended Theta = N * Pi;
  DrawArrow(C, 2, clRed, FCenterX, FCenterY, FCenterX + Round(149.5L * std::cos(Theta)),
            FCenterY - Round(149.5L * std::sin(Theta)), 10);

  Image1->Canvas().Draw(0, 0, Scratch);
  Image1->Repaint();
}

void TForm1::DrawRotorLabel(TCanvas& Canvas, int X) {
  DrawIndexedText(Canvas, false, X, FRotorRow - LabelRise, clRed, "B", "", true, false, LabelHeight,
                  LabelIndexScale, "", "", true, false, "r", "", true, true);
}

// The background is two pixels narrower than Image2 and is drawn at x = 1. The rotor row sits at a
// quarter of the height and the stator row at three quarters. The stator conductors lie 200 pixels
// apart around FQuarterX, matching the 400-pixel period of RotorOffset.
void TForm1::PrepareDiagramView() {
  FDiagramBackground = std::make_unique<TBitmap>();
  TBitmap& Back = *FDiagramBackground;
  Back.SetHeight(Image2->height());
  Back.SetWidth(Image2->width() - 2);
  FQuarterX = Back.Width() / 4;
  FRotorRow = Back.Height() / 4;
  FStatorRow = 3 * FRotorRow;
  const int AxisEnd = 4 * FQuarterX;

  TCanvas& C = Back.Canvas();
  DrawArrow(C, 2, clBlack, 0, FStatorRow, AxisEnd, FStatorRow, 10);
  DrawIndexedText(C, true, AxisEnd, FStatorRow + 2, clBlack, "a", "Symbol", false, false,
                  LabelHeight, LabelIndexScale, "s", "", true, true, "", "", false, false);
  DrawIndexedText(C, false, FQuarterX + 2, FStatorRow - LabelRise, clGreen, "B", "", true, false,
                  LabelHeight, LabelIndexScale, "", "", true, false, "s", "", true, true);
  DrawIndexedText(C, true, AxisEnd, FRotorRow + 2, clBlack, "a", "Symbol", false, false,
                  LabelHeight, LabelIndexScale, "r", "", true, true, "", "", false, false);
  DrawArrow(C, 2, clBlack, 0, FRotorRow, AxisEnd, FRotorRow, 10);
  DrawArrow(C, 2, clGreen, FQuarterX, FStatorRow + ArrowReach, FQuarterX, FStatorRow - ArrowReach,
            10);
  DrawDotConductor(C, clGreen, FQuarterX - 100, FStatorRow, DiagramConductorRadius);
  DrawCrossConductor(C, clGreen, FQuarterX + 100, FStatorRow, DiagramConductorRadius);
  DrawDotConductor(C, clGreen, FQuarterX + 300, FStatorRow, DiagramConductorRadius);

  // The first picture: the rotor row of step 0 drawn straight onto the shown picture,
  // whose x runs one ahead of the background's.
  TCanvas& Shown = Image2->Canvas();
  Shown.Draw(1, 0, Back);
  const int X = FQuarterX + 1;
  DrawArrow(Shown, 2, clRed, X, FRotorRow + ArrowReach, X, FRotorRow - ArrowReach, 10);
  DrawDotConductor(Shown, clRed, X - 100, FRotorRow, DiagramConductorRadius);
  DrawCrossConductor(Shown, clRed, X + 100, FRotorRow, DiagramConductorRadius);
  DrawDotConductor(Shown, clRed, X + 300, FRotorRow, DiagramConductorRadius);
  DrawRotorLabel(Shown, FQuarterX + 3);
  Image2->Repaint();
}

// XR moves right by RotorOffset. The second arrow and label, 400 pixels behind, enter on the left
// as the first one moves along.
void TForm1::ComposeDiagramView(TBitmap& Scratch) {
  const std::int32_t XR = FQuarterX + RotorOffset(FStep);
  Scratch.SetHeight(FDiagramBackground->Height());
  Scratch.SetWidth(FDiagramBackground->Width());
  TCanvas& C = Scratch.Canvas();
  C.CopyMode = SRCCOPY;
  C.Draw(0, 0, *FDiagramBackground);

  DrawArrow(C, 2, clRed, XR, FRotorRow + ArrowReach, XR, FRotorRow - ArrowReach, 10);
  DrawArrow(C, 2, clRed, XR - 400, FRotorRow + ArrowReach, XR - 400, FRotorRow - ArrowReach, 10);
  DrawRotorLabel(C, XR + 2);
  DrawRotorLabel(C, XR - 398);

  // The rotor coil's rectangular field wave, up around both B^r arrows, on both rows.
  C.Pen.Width = 2;
  // The wave is up from XR-500 to XR-300 and from XR-100 to XR+100, and down in between. Its edges
  // fall on the rotor conductors drawn below.
  for (const int Y0 : {FStatorRow, FRotorRow}) {
    const int Up = Y0 - WaveHeight, Down = Y0 + WaveHeight;
    const TPoint Wave[12] = {{XR - 700, Down}, {XR - 500, Down}, {XR - 500, Up}, {XR - 300, Up},
                             {XR - 300, Down}, {XR - 100, Down}, {XR - 100, Up}, {XR + 100, Up},
                             {XR + 100, Down}, {XR + 300, Down}, {XR + 300, Up}, {XR + 500, Up}};
    C.Polyline(Wave);
  }

  // A zero-width pen for the polygons. The pen and brush are restored afterwards, so the
  // conductors are drawn with the usual black outline and brush.
  C.Pen.Width = 0;
  const TColor Brush = C.Brush.Color;
  if (FFill) {
    // Between the stator row's wave and its axis over the stator coil's span: blue below,
    // red above; the switch comes when the wave's edge leaves the span at half a turn.
    const int Left = FQuarterX - 100, Right = FQuarterX + 100;
    const int Y = FStatorRow, Up = Y - WaveHeight, Down = Y + WaveHeight;
    // At step 0, Edge = Left and Red1 fills the whole span above the axis. At step 72, XR =
    // FQuarterX + 200 and Edge = Right, so Blue1 fills it below. From step 73 the edge is taken at
    // XR-300 instead, which is near Left again.
    const bool FirstHalf = FStep % 144 <= 72;
    const int Edge = FirstHalf ? XR - 100 : XR - 300;
    const TPoint Blue1[4] = {{Left, Down}, {Edge, Down}, {Edge, Y}, {Left, Y}};
    const TPoint Red1[4] = {{Edge, Up}, {Edge, Y}, {Right, Y}, {Right, Up}};
    const TPoint Blue2[4] = {{Edge, Down}, {Right, Down}, {Right, Y}, {Edge, Y}};
    const TPoint Red2[4] = {{Left, Y}, {Left, Up}, {Edge, Up}, {Edge, Y}};
    C.Pen.Color = clBlue;
    C.Brush.Color = clBlue;
    C.Polygon(FirstHalf ? Blue1 : Blue2);
    C.Pen.Color = clRed;
    C.Brush.Color = clRed;
    C.Polygon(FirstHalf ? Red1 : Red2);
  }
  C.Pen.Width = 1;
  C.Pen.Color = clBlack;
  C.Brush.Color = Brush;

  DrawDotConductor(C, clRed, XR - 300, FRotorRow, DiagramConductorRadius);
  DrawCrossConductor(C, clRed, XR - 100, FRotorRow, DiagramConductorRadius);
  DrawDotConductor(C, clRed, XR + 100, FRotorRow, DiagramConductorRadius);
  DrawCrossConductor(C, clRed, XR + 300, FRotorRow, DiagramConductorRadius);

  // Drawn one pixel in, matching the offset of the first picture.
  Image2->Canvas().Draw(1, 0, Scratch);
  Image2->Repaint();
}

} // namespace vm
