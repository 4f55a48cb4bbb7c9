// The drawing routines: their point lists at the figures the pictures depend on, the
// pictures they hand to the canvas, the label layout against measured widths, and the
// canvas state they leave behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BitmapCompare.h"
#include "DrawRoutines.h"

namespace vm {
namespace {

// Sets only the size. The tests take every pixel of a fresh bitmap to read clWhite, as the hole
// test checks, so the drawn and expected bitmaps start alike and only what the routines paint
// tells them apart.
void MakeBitmap(TBitmap& B, int Width, int Height) {
  B.SetWidth(Width);
  B.SetHeight(Height);
}

// Counts pixels that are not clWhite, so a result above zero shows a call painted something; a
// picture comparison alone would also pass if both bitmaps stayed blank.
int Painted(const TBitmap& B) {
  int N = 0;
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X)
      N += B.Canvas().Pixel(X, Y) != clWhite;
  return N;
}

// ---- Circles, conductors and the cross-section ----

TEST(Conductor, CrossCircleAndBarsAtTheLowerStatorSide) {
  // ConductorCircle gives points at 15 degree steps, with index 24 repeating index 0 so that a
  // polyline closes. Y grows downwards, so step 6, at 90 degrees, lands below the centre: 290 + 5
  // = 295.
  const TConductorCircle C = ConductorCircle(200, 290, 5);
  EXPECT_EQ(C[0], (TPoint{205, 290}));
  EXPECT_EQ(C[24], (TPoint{205, 290}));
  EXPECT_EQ(C[6], (TPoint{200, 295})) << "a quarter on is below: clockwise on screen";
  EXPECT_EQ(C[12], (TPoint{195, 290}));
  EXPECT_EQ(C[18], (TPoint{200, 285}));
  // d = 5/sqrt 2 = 3.5355: upper left to lower right, then upper right to lower left.
  const std::array<TPoint, 4> Bars = CrossBars(200, 290, 5);
  // 200 - 3.5355 = 196.46 rounds to 196 and 290 + 3.5355 = 293.54 rounds to 294, so each bar spans
  // 8 pixels in both directions.
  EXPECT_EQ(Bars[0], (TPoint{196, 286}));
  EXPECT_EQ(Bars[1], (TPoint{204, 294}));
  EXPECT_EQ(Bars[2], (TPoint{204, 286}));
  EXPECT_EQ(Bars[3], (TPoint{196, 294}));
}

// 200 plus or minus 1.5 gives two exact halves. Rounding ties to even sends 201.5 up to 202 and
// 198.5 down to 198, so the dot reaches 2 pixels each side; rounding halves upwards would put the
// left end at 199.
TEST(Conductor, DotRadiusIsExactlyOneAndAHalfSoTiesGoToEven) {
  const TConductorCircle Dot = ConductorCircle(200, 110, 0.3L * 5.0f);
  EXPECT_EQ(Dot[0], (TPoint{202, 110}));  // 201.5
  EXPECT_EQ(Dot[12], (TPoint{198, 110})); // 198.5
  EXPECT_EQ(Dot[24], Dot[0]);
}

TEST(Conductor, CirclePointsFollowTheClosedForm) {
  // r = 6 at the diagram's size: points at 15 degree steps, none of them near a tie.
  const TConductorCircle C = ConductorCircle(100, 240, 6);
  for (int K = 0; K <= 24; ++K) {
    // The angle is worked in long double with pi at full precision, and lrint rounds in the
    // default to-nearest mode, so the expected figures add no rounding of their own that the
    // routine could differ from.
    const long double T = K * 3.14159265358979323846264338327950288L / 12;
    EXPECT_EQ(C[K].X, std::lrint(100 + 6 * std::cos(T))) << K;
    EXPECT_EQ(C[K].Y, std::lrint(240 + 6 * std::sin(T))) << K;
  }
}

TEST(Section, RingAndDiscPointsAtTheSeam) {
  // Ring points 0 to 72 trace radius 90 round from the right-hand seam and back, and 73 to 145
  // trace radius 130 the same way. One polygon thus joins the two circles through a doubled edge
  // along the seam row. Disc traces radius 80 from 0 to 72. The steps are 5 degrees, so index 18
  // is a quarter turn and 36 a half: 150 - 90 = 60.
  const TCrossSectionPoints P = CrossSectionPoints(80, 90, 130, 150, 150);
  EXPECT_EQ(P.Ring[0], (TPoint{240, 150}));
  EXPECT_EQ(P.Ring[72], (TPoint{240, 150}));
  EXPECT_EQ(P.Ring[73], (TPoint{280, 150}));
  EXPECT_EQ(P.Ring[145], (TPoint{280, 150}));
  EXPECT_EQ(P.Disc[0], (TPoint{230, 150}));
  EXPECT_EQ(P.Disc[72], (TPoint{230, 150}));
  // Both circles run the same way: a quarter on is below the centre.
  EXPECT_EQ(P.Ring[18], (TPoint{150, 240}));
  EXPECT_EQ(P.Ring[73 + 18], (TPoint{150, 280}));
  EXPECT_EQ(P.Ring[36], (TPoint{60, 150}));
  EXPECT_EQ(P.Ring[73 + 54], (TPoint{150, 20}));
  EXPECT_EQ(P.Disc[18], (TPoint{150, 230}));
}

TEST(Section, NegativeRadiusStartsAtTheLeftmostPoint) {
  // With radius -80 each point is the centre plus -80 times the cosine or sine, so the circle is
  // mirrored through the centre: step 0 lies on the left at 150 - 80 = 70, and the quarter step
  // lies above at y = 70.
  const TSectionCircle C = SectionCircle(150, 150, -80);
  EXPECT_EQ(C[0], (TPoint{70, 150}));
  EXPECT_EQ(C[18], (TPoint{150, 70}));
}

TEST(Section, DrawsTheRingAndDiscItsPointsDescribe) {
  TBitmap Drawn, Expected;
  MakeBitmap(Drawn, 304, 318);
  MakeBitmap(Expected, 304, 318);
  // The centre (152, 159) is half of the 304 by 318 bitmap, so the outer radius 130 keeps the ring
  // inside it. Matching pixel for pixel means filling these same two point lists with pen and
  // brush set to one colour.
  DrawCrossSection(Drawn.Canvas(), clSilver, clGreen, 80, 90, 130, 152, 159);

  const TCrossSectionPoints P = CrossSectionPoints(80, 90, 130, 152, 159);
  TCanvas& E = Expected.Canvas();
  E.Pen.Color = E.Brush.Color = clSilver;
  E.Polygon(P.Ring.data(), P.Ring.size());
  E.Pen.Color = E.Brush.Color = clGreen;
  E.Polygon(P.Disc.data(), P.Disc.size());
  EXPECT_TRUE(SamePixels(Drawn, Expected));
}

TEST(Section, HoleOutsideTheDiscIsUntouchedAndNoSeamShows) {
  TBitmap B;
  MakeBitmap(B, 304, 318);
  TCanvas& C = B.Canvas();
  // Ring and disc share one colour, so a pixel left white inside either fill, such as a line along
  // the seam, fails the check just as paint in the gap does.
  DrawCrossSection(C, clSilver, clSilver, 80, 90, 130, 152, 159);
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X) {
      const double R = std::hypot(X - 152.0, Y - 159.0);
      const TColor P = C.Pixel(X, Y);
      // A band of 1.5 pixels round each radius goes unchecked, since polygon edges round to whole
      // pixels. Outside those bands the gap from 81.5 to 88.5 and everything past 131.5 must stay
      // white, and the disc inside 79 and the ring from 91.5 to 128.5 must be silver.
      if ((R > 81.5 && R < 88.5) || R > 131.5) {
        ASSERT_EQ(P, clWhite) << X << "," << Y;
      } else if (R < 79 || (R > 91.5 && R < 128.5)) {
        ASSERT_EQ(P, clSilver) << X << "," << Y;
      }
    }
  // The seam row through the air gap on both sides.
  for (int X = 152 + 82; X <= 152 + 88; ++X)
    EXPECT_EQ(C.Pixel(X, 159), clWhite) << X;
  for (int X = 152 - 88; X <= 152 - 82; ++X)
    EXPECT_EQ(C.Pixel(X, 159), clWhite) << X;
}

TEST(Conductor, DrawsTheCircleAndBarsItsPointsDescribe) {
  // The centre Y of 19.5 is one no point can hold, so the rounding happens inside ConductorCircle
  // and CrossBars, and the drawing matches only if it uses those same points. The caller sets pen
  // width 2 and the expected picture uses it too, so the routine has to draw with the width it
  // finds.
  for (const Single Radius : {5.0f, 6.0f}) {
    TBitmap Drawn, Expected;
    MakeBitmap(Drawn, 40, 40);
    MakeBitmap(Expected, 40, 40);
    Drawn.Canvas().Pen.Width = 2;
    DrawCrossConductor(Drawn.Canvas(), clRed, 20, 19.5f, Radius);

    TCanvas& E = Expected.Canvas();
    E.Pen.Width = 2;
    E.Pen.Color = clRed;
    const TConductorCircle C = ConductorCircle(20, 19.5f, Radius);
    // A polyline through the closed point list outlines the circle without filling it. The bars
    // are two separate strokes, so no line joins one bar's end to the next bar's start.
    E.Polyline(C.data(), C.size());
    const std::array<TPoint, 4> Bars = CrossBars(20, 19.5f, Radius);
    E.MoveTo(Bars[0].X, Bars[0].Y);
    E.LineTo(Bars[1].X, Bars[1].Y);
    E.MoveTo(Bars[2].X, Bars[2].Y);
    E.LineTo(Bars[3].X, Bars[3].Y);
    EXPECT_TRUE(SamePixels(Drawn, Expected)) << Radius;
  }
}

TEST(Conductor, DrawsTheCircleAndFilledDotItsPointsDescribe) {
  TBitmap Drawn, Expected;
  MakeBitmap(Drawn, 40, 40);
  MakeBitmap(Expected, 40, 40);
  // The dot's radius is 0.3 * 6 = 1.8. The outline is stroked and the dot filled, with brush and
  // pen both green, so the pixel 3 above the centre lies between them.
  DrawDotConductor(Drawn.Canvas(), clGreen, 20, 20, 6);

  TCanvas& E = Expected.Canvas();
  E.Pen.Color = E.Brush.Color = clGreen;
  const TConductorCircle Outline = ConductorCircle(20, 20, 6);
  const TConductorCircle Dot = ConductorCircle(20, 20, 0.3L * 6.0f);
  E.Polyline(Outline.data(), Outline.size());
  E.Polygon(Dot.data(), Dot.size());
  EXPECT_TRUE(SamePixels(Drawn, Expected));
  EXPECT_EQ(Drawn.Canvas().Pixel(20, 20), clGreen);
  EXPECT_EQ(Drawn.Canvas().Pixel(20, 17), clWhite) << "between the dot and the outline";
}

// ---- Arrows ----

struct TArrowCase {
  const char* Name;
  Single X1, Y1, X2, Y2, HeadLength;
  // When Drawn is false, Tip and both barbs stay empty and are neither compared nor drawn into the
  // expected picture.
  bool Drawn;
  TPoint Tip, Barb1, Barb2;
};

// Barbs lie about 9.7 back along the shaft and 2.4 to its side, as the direction test checks. For
// 3-4-5 the unit shaft is (0.6, 0.8) and the normal (-0.8, 0.6): 30 - 5.82 - 1.92 = 22.26 and 40 -
// 7.76 + 1.44 = 33.68 give (22, 34), and the other side gives (26.1, 30.8), which is (26, 31). A
// head as long as the shaft, of either sign, gives none; a tip at 10.5 rounds to 10, and 10.5 -
// 9.7 gives the barbs' 1.
const TArrowCase ArrowCases[] = {
    {"right", 100, 100, 250, 100, 10, true, {250, 100}, {240, 102}, {240, 98}},
    {"left", 200, 100, 50, 100, 10, true, {50, 100}, {60, 98}, {60, 102}},
    {"up", 100, 160, 100, 40, 10, true, {100, 40}, {102, 50}, {98, 50}},
    {"3-4-5", 0, 0, 30, 40, 10, true, {30, 40}, {22, 34}, {26, 31}},
    {"3-4-5 mirrored", 0, 0, -30, 40, 10, true, {-30, 40}, {-26, 31}, {-22, 34}},
    {"negative head", 0, 0, 30, 40, -10, true, {30, 40}, {22, 34}, {26, 31}},
    {"head as long as shaft", 0, 0, 10, 0, 10, false, {}, {}, {}},
    {"negative head as long as shaft", 0, 0, 10, 0, -10, false, {}, {}, {}},
    {"zero shaft", 5, 5, 5, 5, 0, false, {}, {}, {}},
    {"half pixel tip", 0, 0, 10.5f, 0, 10, true, {10, 0}, {1, 2}, {1, -2}},
    {"zero head", 0, 0, 10, 0, 0, true, {10, 0}, {10, 0}, {10, 0}},
};

// gtest finds a PrintTo declared beside the parameter's type, so failures show the case name
// instead of raw bytes.
void PrintTo(const TArrowCase& C, std::ostream* OS) {
  *OS << C.Name;
}

class Arrow : public testing::TestWithParam<TArrowCase> {};

TEST_P(Arrow, HeadPoints) {
  const TArrowCase& A = GetParam();
  const TArrowHead H = ArrowHead(A.X1, A.Y1, A.X2, A.Y2, A.HeadLength);
  // ASSERT stops a headless case here, so its empty points are never compared.
  ASSERT_EQ(H.Drawn, A.Drawn);
  if (A.Drawn) {
    EXPECT_EQ(H.Points[0], A.Tip);
    EXPECT_EQ(H.Points[1], A.Barb1);
    EXPECT_EQ(H.Points[2], A.Barb2);
  }
}

TEST_P(Arrow, DrawsShaftThenHeadWithItsPenWidth) {
  // Shifted by (100, 100), an even amount, so that no rounding changes and all is on the
  // bitmap.
  const TArrowCase& A = GetParam();
  TBitmap Drawn, Expected;
  MakeBitmap(Drawn, 400, 300);
  MakeBitmap(Expected, 400, 300);
  // With the even shift, 10.5 + 100 = 110.5 still rounds to 110, the shifted 10. A shift of 101
  // would give 111.5, which rounds to 112 instead of 10 + 101 = 111.
  DrawArrow(Drawn.Canvas(), 2, clBlue, A.X1 + 100, A.Y1 + 100, A.X2 + 100, A.Y2 + 100,
            A.HeadLength);

  TCanvas& E = Expected.Canvas();
  E.Pen.Width = 2;
  // The shaft is stroked first with the width 2 passed in, then the head is filled in the same
  // blue over the shaft's end.
  E.Pen.Color = E.Brush.Color = clBlue;
  E.MoveTo(Round(A.X1) + 100, Round(A.Y1) + 100);
  E.LineTo(Round(A.X2) + 100, Round(A.Y2) + 100);
  if (A.Drawn) {
    const TPoint Head[3] = {{A.Tip.X + 100, A.Tip.Y + 100},
                            {A.Barb1.X + 100, A.Barb1.Y + 100},
                            {A.Barb2.X + 100, A.Barb2.Y + 100}};
    E.Polygon(Head);
  }
  EXPECT_TRUE(SamePixels(Drawn, Expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, Arrow, testing::ValuesIn(ArrowCases),
                         [](const testing::TestParamInfo<TArrowCase>& I) {
                           // Test names may hold only letters, digits and underscores, so every
                           // other character becomes an underscore: "3-4-5 mirrored" becomes
                           // 3_4_5_mirrored.
                           std::string N = I.param.Name;
                           for (char& C : N)
                             if (!std::isalnum(static_cast<unsigned char>(C)))
                               C = '_';
                           return N;
                         });

TEST(ArrowHead, EveryDirectionPointsItsBarbsBackAlongTheShaft) {
  // The rotor axis turns through every direction: each barb lies 10 back along the shaft
  // and about 2.4 to its side, whatever the quadrant.
  for (int Deg = 0; Deg < 360; Deg += 5) {
    const long double T = Deg * 3.14159265358979323846L / 180;
    // Endpoints go every 5 degrees round a circle of radius 149.5 about (150, 150). They are
    // rounded first, so the direction used below is that of the whole-pixel shaft the routine is
    // given. The y term is subtracted so that growing angles turn upwards on screen.
    const Single X2 = std::round(150 + 149.5L * std::cos(T));
    const Single Y2 = std::round(150 - 149.5L * std::sin(T));
    const TArrowHead H = ArrowHead(150, 150, X2, Y2, 10);
    ASSERT_TRUE(H.Drawn) << Deg;
    const long double L = std::hypot(X2 - 150.0L, Y2 - 150.0L);
    // For a barb's offset from the tip, the dot product with the unit shaft is its distance along
    // the shaft, negative going back towards the tail. The cross product is its distance to the
    // side, taken as a magnitude because the two barbs lie on opposite sides. The 0.8 tolerance
    // absorbs each barb's rounding to whole pixels.
    const long double UX = (X2 - 150) / L, UY = (Y2 - 150) / L;
    for (int I : {1, 2}) {
      const long double DX = H.Points[I].X - X2, DY = H.Points[I].Y - Y2;
      EXPECT_NEAR(DX * UX + DY * UY, -9.7, 0.8) << Deg << " barb " << I;
      EXPECT_NEAR(std::fabs(DX * UY - DY * UX), 2.4, 0.8) << Deg << " barb " << I;
    }
  }
}

TEST(ArrowHead, SineSlightlyPastOneIsClamped) {
  // A vertical shaft whose extended dy = 16777215.3 stores as a Single length of 16777215:
  // the quotient passes 1 (or -1), and the head is that of a shaft straight down (up).
  const TArrowHead Down = ArrowHead(0, -0.3f, 0, 16777215.0f, 10);
  // Pointing down, the tip stays at 16777215 and the barbs sit about 10 above it, 2 to either
  // side: the right-pointing case turned a quarter.
  ASSERT_TRUE(Down.Drawn);
  EXPECT_EQ(Down.Points[0], (TPoint{0, 16777215}));
  EXPECT_EQ(Down.Points[1], (TPoint{-2, 16777205}));
  EXPECT_EQ(Down.Points[2], (TPoint{2, 16777205}));
  const TArrowHead Up = ArrowHead(0, 0.3f, 0, -16777215.0f, 10);
  ASSERT_TRUE(Up.Drawn);
  EXPECT_EQ(Up.Points[0], (TPoint{0, -16777215}));
  EXPECT_EQ(Up.Points[1], (TPoint{2, -16777205}));
  EXPECT_EQ(Up.Points[2], (TPoint{-2, -16777205}));
}

// ---- Labels ----

TEST(Label, IndexHeightFromScale) {
  struct TCase {
    int Height;
    Single Scale;
    int IndexHeight;
  };
  // The cases bear out Round(Height * Scale) with Scale acting as if held between 0 and 1. 24 *
  // 0.9 = 21.6 gives 22, 1.5 acts as 1 and gives 24, and -0.2 acts as 0. A negative height keeps
  // its sign, so -21.6 gives -22.
  for (const TCase C : {TCase{24, 0.9f, 22}, TCase{24, 1.5f, 24}, TCase{24, -0.2f, 0},
                        TCase{24, 0.5f, 12}, TCase{26, 0.5f, 13}, TCase{-24, 0.9f, -22}})
    EXPECT_EQ(IndexFontHeight(C.Height, C.Scale), C.IndexHeight) << C.Height << " " << C.Scale;
}

struct TLayoutCase {
  const char* Name;
  bool RightAlign;
  int Height;
  Single Scale;
  bool Italic, HasSub, SubItalic, HasSup, SupItalic;
  // Widths of the main text, the subscript and the superscript, in that order, as the
  // right-aligned cases subtract them.
  TIndexedTextWidths Widths;
  TPoint Text, Sub, Sup; // for X = 300, Y = 50
};

// With a superscript, the main text and subscript drop by half the index height in whole pixels
// (22 gives 11, 13 gives 6, 11 gives 5) and the superscript stays at Y. Without one, only the
// subscript drops. Italic main text pulls the subscript back Round(Height * 0.25); when both are
// italic the pull-back is Round((Height + index height) * 0.25). Right alignment subtracts from X
// the main width and the wider index width, counting the subscript less its pull-back when the
// main text is italic.
const TLayoutCase LayoutCases[] = {
    // Alpha with a bold italic subscript at the end of an axis.
    {"alpha_s",
     true,
     24,
     0.9f,
     false,
     true,
     true,
     false,
     false,
     {14, 9, 0},
     {300 - 14 - 9, 50},
     {300 - 9 - 3, 61},
     {}},
    // B with a superscript: the main text drops by half the index height.
    {"B_sup",
     false,
     24,
     0.9f,
     true,
     false,
     false,
     true,
     true,
     {16, 0, 0},
     {300, 61},
     {},
     {300 + 16 - 3, 50}},
    // B with an italic subscript: Round(46 * 0.25) = Round(11.5) = 12.
    {"B_sub_italic",
     false,
     24,
     0.9f,
     true,
     true,
     true,
     false,
     false,
     {16, 0, 0},
     {300, 50},
     {300 + 16 - 12, 61},
     {}},
    // Italic main text, upright subscript: Round(24 * 0.25) = 6.
    {"B_sub_upright",
     false,
     24,
     0.9f,
     true,
     true,
     false,
     false,
     false,
     {16, 0, 0},
     {300, 50},
     {300 + 16 - 6, 61},
     {}},
    {"upright_both",
     false,
     24,
     0.9f,
     false,
     true,
     false,
     true,
     false,
     {16, 0, 0},
     {300, 61},
     {316, 72},
     {316, 50}},
    // Right-aligned italic main text: the subscript's width less 6 is -1, below SupW = 0.
    {"subscript_not_counted",
     true,
     24,
     0.9f,
     true,
     true,
     false,
     false,
     false,
     {16, 5, 0},
     {300 - 16, 50},
     {300 - 6, 61},
     {}},
    // Right-aligned with both: the wider index counts, only the subscript is reduced.
    {"wider_superscript",
     true,
     24,
     0.9f,
     true,
     true,
     true,
     true,
     true,
     {16, 15, 10},
     {300 - 16 - 10, 61},
     {300 - 10 - 12, 72},
     {300 - 10 - 3, 50}},
    {"wider_subscript",
     true,
     24,
     0.9f,
     false,
     true,
     false,
     true,
     false,
     {16, 15, 10},
     {300 - 16 - 15, 61},
     {300 - 15, 72},
     {300 - 15, 50}},
    // Ties to even: Round(6.5) = 6 and Round(5.5) = 6.
    {"height_26",
     false,
     26,
     0.5f,
     true,
     true,
     false,
     false,
     false,
     {16, 0, 0},
     {300, 50},
     {300 + 16 - 6, 56},
     {}},
    {"height_22",
     false,
     22,
     0.5f,
     true,
     true,
     false,
     false,
     false,
     {16, 0, 0},
     {300, 50},
     {300 + 16 - 6, 55},
     {}},
    // Both italic: one rounding of the sum, Round(39 * 0.25) = 10, not 6 + 3.
    {"both_italic_26",
     false,
     26,
     0.5f,
     true,
     true,
     true,
     false,
     false,
     {16, 0, 0},
     {300, 50},
     {300 + 16 - 10, 56},
     {}},
    // Scale below 0: index height 0, no vertical offset.
    {"scale_below_zero",
     false,
     24,
     -0.2f,
     false,
     true,
     true,
     true,
     true,
     {16, 0, 0},
     {300, 50},
     {316, 50},
     {316, 50}},
    // A negative height swaps the indices' vertical sides.
    {"negative_height",
     false,
     -24,
     0.9f,
     false,
     true,
     false,
     true,
     false,
     {16, 0, 0},
     {300, 39},
     {316, 28},
     {316, 50}},
};

void PrintTo(const TLayoutCase& C, std::ostream* OS) {
  *OS << C.Name;
}

class Layout : public testing::TestWithParam<TLayoutCase> {};

TEST_P(Layout, Placement) {
  const TLayoutCase& C = GetParam();
  const TIndexedTextPlacement P =
      IndexedTextPlacement(C.RightAlign, 300, 50, C.Height, C.Scale, C.Italic, C.HasSub,
                           C.SubItalic, C.HasSup, C.SupItalic, C.Widths);
  EXPECT_EQ(P.Text, C.Text);
  // The placement of an absent index is not part of the result checked, so only present indices
  // are compared.
  if (C.HasSub) {
    EXPECT_EQ(P.Subscript, C.Sub);
  }
  if (C.HasSup) {
    EXPECT_EQ(P.Superscript, C.Sup);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Layout, testing::ValuesIn(LayoutCases),
                         [](const testing::TestParamInfo<TLayoutCase>& I) { return I.param.Name; });

// A label piece as the reference draws it: face, style and height set by hand.
struct TPiece {
  std::string Text, Face;
  TFontStyles Style;
  int Height;
};

// Face, style and height are set on every call, so no piece takes on the font the previous piece
// left. TextWidth and TextOut both use the font that is current when they are called.
int Measure(TCanvas& C, const TPiece& P) {
  C.Font.Name = P.Face;
  C.Font.Style = P.Style;
  C.Font.Height = P.Height;
  return C.TextWidth(P.Text);
}

void Put(TCanvas& C, const TPiece& P, int X, int Y) {
  C.Font.Name = P.Face;
  C.Font.Style = P.Style;
  C.Font.Height = P.Height;
  C.TextOut(X, Y, P.Text);
}

// The views' labels at height 24 and scale 0.9: index height 22, half 11. The silver
// brush shows every text cell, so a cell one pixel off shows too.
class LabelPicture : public testing::Test {
protected:
  // The silver brush fills the background of each text cell on both canvases. Only the expected
  // canvas is given red by hand, because the drawn canvas gets its colour from the clRed argument.
  void SetUp() override {
    MakeBitmap(Drawn, 200, 100);
    MakeBitmap(Expected, 200, 100);
    Drawn.Canvas().Brush.Color = clSilver;
    Expected.Canvas().Brush.Color = clSilver;
    Expected.Canvas().Font.Color = clRed;
  }
  TBitmap Drawn, Expected;
};

TEST_F(LabelPicture, AlphaWithSubscriptRightAligned) {
  // After alignment, X, Y and colour, each piece takes its text, its face and two flags, italic
  // then bold as the expected styles show; height and scale follow the main text's flags. An empty
  // face is the face the canvas had on entry, taken here as MS Sans Serif.
  DrawIndexedText(Drawn.Canvas(), true, 150, 40, clRed, "a", "Symbol", false, false, 24, 0.9f, "s",
                  "", true, true, "", "", false, false);
  TCanvas& E = Expected.Canvas();
  const TPiece Main{"a", "Symbol", fsPlain, 24}, Sub{"s", "MS Sans Serif", fsBold | fsItalic, 22};
  const int TextW = Measure(E, Main), SubW = Measure(E, Sub);
  ASSERT_GT(TextW, 0);
  ASSERT_GT(SubW, 0);
  // With upright main text the subscript's full width counts, and the subscript starts 3 pixels
  // back inside the main text and 11 lower.
  const int Left = 150 - TextW - SubW;
  Put(E, Main, Left, 40);
  Put(E, Sub, Left + TextW - 3, 40 + 11);
  EXPECT_TRUE(SamePixels(Drawn, Expected));
}

TEST_F(LabelPicture, ItalicBWithSuperscript) {
  DrawIndexedText(Drawn.Canvas(), false, 60, 20, clRed, "B", "", true, false, 24, 0.9f, "", "",
                  true, false, "s", "", true, true);
  TCanvas& E = Expected.Canvas();
  const TPiece Main{"B", "MS Sans Serif", fsItalic, 24},
      Sup{"s", "MS Sans Serif", fsBold | fsItalic, 22};
  const int TextW = Measure(E, Main);
  // The superscript drops the main text by 11 and stays at Y itself.
  Put(E, Main, 60, 20 + 11);
  Put(E, Sup, 60 + TextW - 3, 20);
  EXPECT_TRUE(SamePixels(Drawn, Expected));
}

TEST_F(LabelPicture, ItalicBWithItalicSubscript) {
  DrawIndexedText(Drawn.Canvas(), false, 60, 20, clRed, "B", "", true, false, 24, 0.9f, "r", "",
                  true, true, "", "", false, false);
  TCanvas& E = Expected.Canvas();
  const TPiece Main{"B", "MS Sans Serif", fsItalic, 24},
      Sub{"r", "MS Sans Serif", fsBold | fsItalic, 22};
  const int TextW = Measure(E, Main);
  Put(E, Main, 60, 20);
  // An italic index under italic text is pulled back Round((24 + 22) * 0.25) = Round(11.5) = 12.
  Put(E, Sub, 60 + TextW - 12, 20 + 11);
  EXPECT_TRUE(SamePixels(Drawn, Expected));
}

TEST_F(LabelPicture, RightAlignedItalicSubscriptWidthIsReduced) {
  // Italic main text: the subscript counts with its width less Round(24 * 0.25) = 6.
  DrawIndexedText(Drawn.Canvas(), true, 150, 20, clRed, "BB", "", true, false, 24, 0.9f, "rst", "",
                  false, false, "", "", false, false);
  TCanvas& E = Expected.Canvas();
  const TPiece Main{"BB", "MS Sans Serif", fsItalic, 24}, Sub{"rst", "MS Sans Serif", fsPlain, 22};
  const int TextW = Measure(E, Main), SubW = Measure(E, Sub);
  // The reduced width must be positive; otherwise the absent superscript's width 0 would count
  // instead, and the left edge would not show the reduction.
  ASSERT_GT(SubW, 6);
  const int Left = 150 - (TextW + SubW - 6);
  Put(E, Main, Left, 20);
  Put(E, Sub, Left + TextW - 6, 20 + 11);
  EXPECT_TRUE(SamePixels(Drawn, Expected));
}

TEST_F(LabelPicture, PlainPieceIsMeasuredInTheCallersStyleAndDrawnPlain) {
  // With neither flag a piece keeps the style it finds: the caller's when the main text is
  // measured, plain by the time it is drawn. An empty face is the caller's face.
  TCanvas& D = Drawn.Canvas();
  D.Font.Style = fsBold;
  D.Font.Name = "Symbol";
  DrawIndexedText(D, true, 150, 20, clRed, "ab", "", false, false, 24, 0.9f, "", "", false, false,
                  "", "", false, false);
  TCanvas& E = Expected.Canvas();
  const int BoldW = Measure(E, TPiece{"ab", "Symbol", fsBold, 24});
  // Bold and plain must measure differently, or the picture could not tell which style set the
  // left edge.
  ASSERT_NE(BoldW, Measure(E, TPiece{"ab", "Symbol", fsPlain, 24}));
  Put(E, TPiece{"ab", "Symbol", fsPlain, 24}, 150 - BoldW, 20);
  EXPECT_TRUE(SamePixels(Drawn, Expected));
  EXPECT_GT(Painted(Drawn), 0);
}

// ---- Canvas state ----

struct TState {
  // The canvas settings a routine may change and must hand back: pen width and colour, brush
  // colour, and the font's colour, face, height and style.
  int PenWidth;
  TColor Pen, Brush, Font;
  std::string Face;
  int Height;
  TFontStyles Style;
};

TState StateOf(const TCanvas& C) {
  return {C.Pen.Width, C.Pen.Color,   C.Brush.Color, C.Font.Color,
          C.Font.Name, C.Font.Height, C.Font.Style};
}

void ExpectState(const TState& Got, const TState& Want, const char* What) {
  EXPECT_EQ(Got.PenWidth, Want.PenWidth) << What;
  EXPECT_EQ(Got.Pen, Want.Pen) << What;
  EXPECT_EQ(Got.Brush, Want.Brush) << What;
  EXPECT_EQ(Got.Font, Want.Font) << What;
  EXPECT_EQ(Got.Face, Want.Face) << What;
  EXPECT_EQ(Got.Height, Want.Height) << What;
  EXPECT_EQ(Got.Style, Want.Style) << What;
}

// Each attribute is set away from any value a routine would choose for itself, so a routine that
// leaves its own value behind, or resets to a default, differs from Before.
TEST(CanvasState, EveryRoutineRestoresWhatItChanges) {
  struct TCall {
    const char* What;
    void (*Draw)(TCanvas&);
  };
  // The headless arrow's head is as long as its shaft, which covers the path that draws only the
  // shaft.
  const TCall Calls[] = {
      {"cross section",
       [](TCanvas& C) { DrawCrossSection(C, clSilver, clGreen, 80, 90, 130, 150, 150); }},
      {"cross conductor", [](TCanvas& C) { DrawCrossConductor(C, clRed, 200, 290, 5); }},
      {"dot conductor", [](TCanvas& C) { DrawDotConductor(C, clRed, 200, 110, 5); }},
      {"arrow", [](TCanvas& C) { DrawArrow(C, 2, clGreen, 150, 150, 300, 150, 10); }},
      {"arrow without head", [](TCanvas& C) { DrawArrow(C, 2, clGreen, 0, 0, 10, 0, 10); }},
  };
  for (const TCall& Call : Calls) {
    TBitmap B;
    MakeBitmap(B, 320, 320);
    TCanvas& C = B.Canvas();
    C.Pen.Width = 3;
    C.Pen.Color = 0x00123456;
    C.Brush.Color = 0x00654321;
    C.Font.Color = clBlue;
    C.Font.Name = "Symbol";
    C.Font.Height = 17;
    C.Font.Style = fsBold;
    const TState Before = StateOf(C);
    Call.Draw(C);
    ExpectState(StateOf(C), Before, Call.What);
    // A count above zero confirms each call drew, so a call that returns without touching the
    // canvas cannot pass.
    EXPECT_GT(Painted(B), 0) << Call.What;
  }
}

// Every entry style ends as fsPlain, while every other setting returns to its entry value. No call
// passes "DejaVu Sans", height -13 or these colours, so a face, height or colour left over from
// drawing shows up. The three calls cover both alignments, a superscript drop and explicit faces
// for all three pieces.
TEST(CanvasState, LabelRestoresFontAndLeavesStylePlain) {
  struct TCall {
    const char* What;
    void (*Draw)(TCanvas&);
  };
  const TCall Calls[] = {
      {"alpha_s",
       [](TCanvas& C) {
         DrawIndexedText(C, true, 150, 40, clBlack, "a", "Symbol", false, false, 24, 0.9f, "s", "",
                         true, true, "", "", false, false);
       }},
      {"B^s",
       [](TCanvas& C) {
         DrawIndexedText(C, false, 20, 40, clGreen, "B", "", true, false, 24, 0.9f, "", "", true,
                         false, "s", "", true, true);
       }},
      {"all faces",
       [](TCanvas& C) {
         DrawIndexedText(C, true, 150, 40, clRed, "B", "Symbol", true, true, 24, 0.9f, "x",
                         "Symbol", false, true, "y", "MS Sans Serif", true, false);
       }},
  };
  for (const TCall& Call : Calls)
    for (const TFontStyles Entry : {fsPlain, fsItalic, fsBold | fsItalic}) {
      TBitmap B;
      MakeBitmap(B, 200, 100);
      TCanvas& C = B.Canvas();
      C.Pen.Width = 2;
      C.Pen.Color = clRed;
      C.Brush.Color = clSilver;
      C.Font.Color = clBlue;
      C.Font.Name = "DejaVu Sans";
      C.Font.Height = -13;
      C.Font.Style = Entry;
      TState Want = StateOf(C);
      // Style is the one setting expected to change.
      Want.Style = fsPlain;
      Call.Draw(C);
      ExpectState(StateOf(C), Want, Call.What);
      EXPECT_GT(Painted(B), 0) << Call.What;
    }
}

} // namespace
} // namespace vm
