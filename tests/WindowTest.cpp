// The window's handlers: captions, the timer interval, the step counter and fill mode.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "VelmorantA.h"
#include "platform/TImage.h"
#include "render/Export.h"

namespace vm {
namespace {

struct TWindowFixture : testing::Test {
  QStringList Errors;
  // Errors is declared before Form, so it exists before Form's constructor can report anything
  // through the callback.
  TForm1 Form{[this](const QString& Message) { Errors << Message; }};
};

TEST_F(TWindowFixture, StartsStoppedAtStepZeroWithAllFrames) {
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  EXPECT_EQ(Form.windowTitle(), "Form1");
  // The size of the window, which is also the size of the tool's window picture.
  EXPECT_EQ(Form.size(), QSize(796, 380));
  EXPECT_FALSE(Form.Timer1->isActive());
  EXPECT_EQ(Form.Timer1->interval(), 1000); // not the description's 150
  EXPECT_EQ(Form.Start->text(), "Start");
  EXPECT_EQ(Form.Step(), 0);
  EXPECT_FALSE(Form.FillMode());
  ASSERT_EQ(Form.Frames().size(), 72u);
  for (const auto& Frame : Form.Frames()) {
    EXPECT_TRUE(Frame->Monochrome());
    EXPECT_EQ(Frame->Width(), 304);
    EXPECT_EQ(Frame->Height(), 318);
  }
}

// The interval is 1000 / position, rounded to the nearest and ties to even. For example, 1000/16 =
// 62.5 gives 62, 1000/80 = 12.5 gives 12, and 1000/7 ≈ 142.9 gives 143. Moving the bar never
// starts the timer.
TEST_F(TWindowFixture, ScrollBarSetsIntervalTiesToEvenWithoutStarting) {
  const struct {
    int Position, Interval;
  } Cases[] = {{1, 1000}, {3, 333}, {16, 62}, {80, 12}, {100, 10}, {7, 143}};
  for (const auto& C : Cases) {
    Form.ScrollBar1->setValue(C.Position);
    EXPECT_EQ(Form.Timer1->interval(), C.Interval) << "position " << C.Position;
    EXPECT_FALSE(Form.Timer1->isActive());
  }
  EXPECT_EQ(Form.ScrollBar1->minimum(), 1);
  EXPECT_EQ(Form.ScrollBar1->maximum(), 100);
}

TEST_F(TWindowFixture, StartTogglesCaptionAndRestartKeepsTheStep) {
  Form.Start->click();
  EXPECT_TRUE(Form.Timer1->isActive());
  EXPECT_EQ(Form.Start->text(), "Stop");
  // Two handler calls, made directly, advance the step to 2. Stopping and starting again leaves it
  // there.
  Form.Timer1Timer(nullptr);
  Form.Timer1Timer(nullptr);
  Form.Start->click();
  EXPECT_FALSE(Form.Timer1->isActive());
  EXPECT_EQ(Form.Start->text(), "Start");
  Form.Start->click();
  EXPECT_EQ(Form.Step(), 2);
  EXPECT_EQ(Form.Start->text(), "Stop");
}

TEST_F(TWindowFixture, FillShowsOnlyFromTheNextStep) {
  const QImage Before = PictureOf(*Form.Image2);
  // Clicking twice still leaves fill on: each click sets the mode rather than toggling it.
  Form.Fill->click();
  Form.Fill->click();
  EXPECT_TRUE(Form.FillMode());
  // The picture changes only when the next tick draws.
  EXPECT_EQ(PictureOf(*Form.Image2), Before);
  Form.Timer1Timer(nullptr);
  // Step 0 with fill: the stator span is red above the axis (picture x = bitmap x + 1).
  EXPECT_EQ(PictureOf(*Form.Image2).pixel(121 + 50 + 1, 240 - 20), qRgb(255, 0, 0));
}

TEST_F(TWindowFixture, TimerTicksAdvanceTheStep) {
  Form.Timer1->setInterval(1);
  Form.Start->click();
  QElapsedTimer Clock;
  Clock.start();
  // The event loop is pumped so the 1 ms timer fires; the 10 s bound keeps a stuck timer from
  // hanging the test.
  while (Form.Step() < 3 && Clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_GE(Form.Step(), 3);
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(TWindowFixture, FailingStepIsReportedAndKeepsStepAndTimer) {
  // A step counter outside the frames makes the step fail inside the timer's handler.
  Form.SetStep(-1);
  Form.Timer1->setInterval(1);
  Form.Start->click();
  QElapsedTimer Clock;
  Clock.start();
  while (Errors.size() < 2 && Clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // The handler reports the error, does not advance the step and keeps the timer running, so the
  // next tick fails again at the same step.
  ASSERT_GE(Errors.size(), 2); // reported, and the same step tried again
  EXPECT_EQ(Form.Step(), -1);
  EXPECT_TRUE(Form.Timer1->isActive());
}

TEST_F(TWindowFixture, CounterWrapsOnAWholeTurnWithTheSamePictures) {
  // StepWrap is a whole number of 144-step turns, so wrapping keeps the pictures in phase.
  static_assert(TForm1::StepWrap % 144 == 0 && TForm1::StepWrap <= (1 << 30));
  // Drawing StepWrap − 1, which is 143 mod 144, wraps the counter to 0. The picture it leaves must
  // match a direct draw of step 143.
  Form.SetStep(TForm1::StepWrap - 1);
  Form.Timer1Timer(nullptr);
  EXPECT_EQ(Form.Step(), 0);
  const QImage Section = PictureOf(*Form.Image1), Diagram = PictureOf(*Form.Image2);
  Form.SetStep(143);
  Form.Timer1Timer(nullptr);
  EXPECT_EQ(PictureOf(*Form.Image1), Section);
  EXPECT_EQ(PictureOf(*Form.Image2), Diagram);
}

TEST(RotorOffset, RunsFourHundredPixelsPerTurn) {
  const struct {
    int Step, Offset;
  } Cases[] = {{0, 0},     {1, 3},     {36, 100}, {72, 200}, {73, 203},
               {108, 300}, {143, 397}, {144, 0},  {145, 3},  {TForm1::StepWrap - 1, 397}};
  for (const auto& C : Cases)
    EXPECT_EQ(RotorOffset(C.Step), C.Offset) << "step " << C.Step;
}

} // namespace
} // namespace vm
