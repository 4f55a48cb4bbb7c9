// The composed pictures at the steps that matter, checked pixel by pixel against the
// geometry of the two views: centre (152, 159), rows 80 and 240, XR = 121 + r(25n/9) mod 400.
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "VelmorantA.h"
#include "platform/TImage.h"
#include "render/Export.h"

namespace vm {
namespace {

const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 128, 0), Blue = qRgb(0, 0, 255),
           White = qRgb(255, 255, 255), Black = qRgb(0, 0, 0);

// One window for the whole suite: start-up renders all 72 frames.
class TViews : public testing::Test {
protected:
  static void SetUpTestSuite() {
    Window = new TForm1([](const QString& M) { ADD_FAILURE() << M.toStdString(); });
    InitialSection = PictureOf(*Window->Image1);
    InitialDiagram = PictureOf(*Window->Image2);
  }
  static void TearDownTestSuite() {
    delete Window;
    Window = nullptr;
  }
  // The pictures once step N has been drawn.
  static void DrawStep(int N) {
    Window->SetStep(N);
    Window->Timer1Timer(nullptr);
  }
  static QImage Section() { return PictureOf(*Window->Image1); }
  // Image2 shows the bitmap one column to the right.
  static QRgb Diagram(int BitmapX, int Y) {
    return PictureOf(*Window->Image2).pixel(BitmapX + 1, Y);
  }
  static QImage Frame(int J) {
    return Window->Frames()[std::size_t(J)]->Image().convertToFormat(QImage::Format_RGB32);
  }

  static TForm1* Window;
  static QImage InitialSection, InitialDiagram;
};
TForm1* TViews::Window = nullptr;
QImage TViews::InitialSection, TViews::InitialDiagram;

TEST_F(TViews, FirstSectionShowsBackgroundAndRotorConductorsOnly) {
  const QImage& S = InitialSection;
  EXPECT_EQ(S.size(), QSize(304, 318));
  EXPECT_EQ(S.pixel(152, 79), Red);                             // dot conductor's centre
  EXPECT_EQ(S.pixel(152, 239), Red);                            // cross conductor's crossing
  EXPECT_EQ(S.pixel(152 + 100, 159), Green);                    // stator arrow, no rotor arrow yet
  EXPECT_EQ(S.pixel(152 + 110, 159 - 20), qRgb(192, 192, 192)); // ring
  for (int Y = 0; Y < S.height(); ++Y)
    for (int X = 0; X < S.width(); ++X)
      ASSERT_NE(S.pixel(X, Y), Black) << "no field lines before the first step: " << X << "," << Y;
}

TEST_F(TViews, RotorArrowEndsAtRoundedTipEveryQuarterTurn) {
  const struct {
    int Step, TipX, TipY;
  } Cases[] = {{0, 302, 159}, {36, 152, 9}, {72, 2, 159}, {108, 152, 309}};
  for (const auto& C : Cases) {
    DrawStep(C.Step);
    EXPECT_EQ(Section().pixel(C.TipX, C.TipY), Red) << "step " << C.Step;
    EXPECT_EQ(Window->Step(), C.Step + 1);
  }
  DrawStep(0);
  EXPECT_EQ(Section().pixel(152 + 100, 159), Red); // covers the stator arrow exactly
}

// Away from the red shapes the picture is the background ANDed with frame n mod 72.
void ExpectFieldLinesOver(const QImage& Picture, const QImage& Frame, const QImage& Background,
                          int Step) {
  const double Theta = Step * M_PI / 72;
  auto NearRed = [&](int X, int Y) {
    for (double Side : {0.5, -0.5}) {
      const double CX = 152 + 80 * std::cos(Theta + Side * M_PI);
      const double CY = 159 - 80 * std::sin(Theta + Side * M_PI);
      if (std::hypot(X - CX, Y - CY) < 8)
        return true;
      // The conductors of the first picture are in the background we compare with.
      if (std::hypot(X - 152.0, Y - (Side > 0 ? 79.0 : 239.0)) < 8)
        return true;
    }
    // The arrow: distance from its shaft and head.
    const double DX = std::cos(Theta), DY = -std::sin(Theta);
    const double Along = (X - 152) * DX + (Y - 159) * DY;
    const double Across = std::fabs(-(X - 152) * DY + (Y - 159) * DX);
    return Along > -3 && Along < 153 && Across < (Along > 135 ? 6 : 3);
  };
  int Lines = 0;
  for (int Y = 0; Y < Picture.height(); ++Y)
    for (int X = 0; X < Picture.width(); ++X) {
      if (NearRed(X, Y))
        continue;
      const bool Line = Frame.pixel(X, Y) == Black;
      Lines += Line;
      ASSERT_EQ(Picture.pixel(X, Y), Line ? Black : Background.pixel(X, Y))
          << "step " << Step << " at " << X << "," << Y;
    }
  EXPECT_GT(Lines, 1000);
}

TEST_F(TViews, FieldLinesFollowTheFrameOfHalfATurn) {
  for (int Step : {0, 36, 72, 73, 143}) {
    DrawStep(Step);
    ExpectFieldLinesOver(Section(), Frame(Step % 72), InitialSection, Step);
  }
}

TEST_F(TViews, HalfATurnOnSwapsTheConductorsOverTheSameLines) {
  // Cross conductor at the top from step 72: its bar passes (149, 76).
  DrawStep(0);
  EXPECT_NE(Section().pixel(149, 76), Red);
  DrawStep(72);
  EXPECT_EQ(Section().pixel(149, 76), Red);
}

TEST_F(TViews, AFullTurnGivesTheSamePictures) {
  DrawStep(0);
  const QImage Section0 = Section(), Diagram0 = PictureOf(*Window->Image2);
  DrawStep(144);
  EXPECT_EQ(Section(), Section0);
  EXPECT_EQ(PictureOf(*Window->Image2), Diagram0);
}

TEST_F(TViews, DiagramKeepsItsFirstAndLastColumnsWhite) {
  for (int Step : {-1, 0, 73, 143}) {
    if (Step >= 0)
      DrawStep(Step);
    const QImage D = Step < 0 ? InitialDiagram : PictureOf(*Window->Image2);
    ASSERT_EQ(D.size(), QSize(489, 321));
    for (int Y = 0; Y < D.height(); ++Y) {
      ASSERT_EQ(D.pixel(0, Y), White) << "step " << Step << " row " << Y;
      ASSERT_EQ(D.pixel(488, Y), White) << "step " << Step << " row " << Y;
    }
  }
}

TEST_F(TViews, FirstDiagramShowsTheRotorRowLikeTheStators) {
  // Dot 100 left of the arrow at x 21, no cross there yet: a cross bar would pass (18, 77).
  EXPECT_EQ(InitialDiagram.pixel(21 + 1, 80), Red);
  EXPECT_NE(InitialDiagram.pixel(18 + 1, 77), Red);
  EXPECT_EQ(InitialDiagram.pixel(121 + 1, 80 - 30), Red); // the B^r arrow over B^s
  EXPECT_EQ(InitialDiagram.pixel(121 + 1, 240 - 30), Green);
  EXPECT_EQ(InitialDiagram.pixel(171 + 1, 240 - 37), White); // no wave
  DrawStep(0);
  EXPECT_EQ(Diagram(18, 77), Red); // each step: a cross 100 left of the arrow
}

TEST_F(TViews, WavesAndFillAtTheStepsThatMatter) {
  Window->StartFill(nullptr);
  const int Up = 240 - 37, Down = 240 + 37;
  struct TCase {
    int Step;
    int X, Y;
    QRgb Colour;
  };
  const TCase Cases[] = {
      // Step 0: waves up from 21 to 221 on both rows; the whole span red above the axis.
      // The fill is drawn over the wave: its outline takes the wave's lower row, the
      // 2-pixel pen's upper row stays black.
      {0, 171, Up, Red},
      {0, 171, Up - 1, Black},
      {0, 171, 80 - 37, Black},
      {0, 171, Down, White},
      {0, 171, 220, Red},
      {0, 171, 260, White},
      // Step 72: waves down over the span, blue below, red shrunk to a line at x 221.
      {72, 171, Down, Blue},
      {72, 300, Up, Black},
      {72, 300, Up - 1, Black},
      {72, 171, 260, Blue},
      {72, 171, 220, White},
      {72, 221, 220, Red},
      // Step 73: the second pair of polygons, red 21..24 above, blue 24..221 below.
      {73, 22, 220, Red},
      {73, 100, 220, White},
      {73, 100, 260, Blue},
      // Step 108: red 21..121 above, blue 121..221 below.
      {108, 60, 220, Red},
      {108, 170, 260, Blue},
      {108, 60, 260, White},
  };
  for (const TCase& C : Cases) {
    DrawStep(C.Step);
    EXPECT_EQ(Diagram(C.X, C.Y), C.Colour) << "step " << C.Step << " at " << C.X << "," << C.Y;
  }
}

// The composed pictures, recorded from the straightforward step (a whole-picture copy,
// then the frame ANDed pixel by pixel, each circle's trigonometry worked out afresh)
// before the step was made faster. Any change to the step path must leave every pixel
// as it was; a mismatch here means a picture changed, not just its cost.
std::uint64_t Fingerprint(const QImage& Picture) {
  const QImage P = Picture.convertToFormat(QImage::Format_RGB32);
  std::uint64_t H = 1469598103934665603ull; // FNV-1a over the colours, row by row
  for (int Y = 0; Y < P.height(); ++Y)
    for (int X = 0; X < P.width(); ++X) {
      H = (H ^ (P.pixel(X, Y) & 0xFFFFFFu)) * 1099511628211ull;
    }
  return H;
}

TEST(StepPictures, StayAsRecordedBeforeTheStepWasMadeFaster) {
  TForm1 Window([](const QString& M) { ADD_FAILURE() << M.toStdString(); });
  const struct {
    int Step;
    bool Fill;
    std::uint64_t Section, Diagram;
  } Cases[] = {
      {0, false, 9631793259139118183ull, 14474725904375172653ull},
      {37, false, 5380519539989140291ull, 13581373516474871169ull},
      {73, true, 8448565484626580927ull, 11867365708297224303ull},
      {108, true, 852571989747740998ull, 241203040176179866ull},
      {143, true, 1107140784791507329ull, 6889514049314150445ull},
  };
  for (const auto& C : Cases) {
    if (C.Fill)
      Window.StartFill(nullptr);
    Window.SetStep(C.Step);
    Window.Timer1Timer(nullptr);
    EXPECT_EQ(Fingerprint(PictureOf(*Window.Image1)), C.Section) << "section, step " << C.Step;
    EXPECT_EQ(Fingerprint(PictureOf(*Window.Image2)), C.Diagram) << "diagram, step " << C.Step;
  }
}

} // namespace
} // namespace vm
