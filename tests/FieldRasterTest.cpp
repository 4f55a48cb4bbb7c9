// The field-line raster: what it leaves blank, the contours and rim of a potential known in
// closed form, and the prepared raster against the plain one over the demonstration's frames.
#include <cmath>
#include <complex>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "FrameRenderer.h"
#include "MachineField.h"
#include "platform/Graphics.h"

namespace vm {
namespace {

std::unique_ptr<TBitmap> Frame(int Width, int Height) {
  auto B = std::make_unique<TBitmap>();
  B->SetHeight(Height);
  B->SetWidth(Width);
  B->SetMonochrome(true);
  return B;
}

using TPixels = std::set<std::pair<int, int>>;

TPixels BlackPixels(const TBitmap& B) {
  TPixels P;
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X)
      if (B.Canvas().Pixel(X, Y) == clBlack)
        P.emplace(X, Y);
  return P;
}

std::size_t Differing(const TPixels& A, const TPixels& B) {
  std::size_t N = 0;
  for (const auto& P : A)
    N += !B.count(P);
  for (const auto& P : B)
    N += !A.count(P);
  return N;
}

TFieldCoefficients Demonstration() {
  TFieldCoefficients C{};
  SetDemonstrationDistribution(C);
  InitDemonstrationCoefficients(C);
  return C;
}

// The demonstration's request: a 304 x 318 picture, centre (152, 159), radius 130, rotor
// current 12, angle j * (1/72) * pi, no stator current, line step 6.2831852e-4.
constexpr int DemoWidth = 304, DemoHeight = 318, DemoCX = 152, DemoCY = 159, DemoRadius = 130;
constexpr Single DemoCurrent = 12, DemoStep = 6.2831852e-4f;
Single DemoAngle(int J) {
  return Single(Extended(J) * OneSeventySecond * Pi);
}

// The start-up frames' request: the cross-section picture, radius 130, current 12.
TFrameRequest DemoRequest() {
  TFrameRequest Request;
  Request.Width = DemoWidth;
  Request.Height = DemoHeight;
  Request.CenterX = DemoCX;
  Request.CenterY = DemoCY;
  Request.Radius = DemoRadius;
  Request.RotorCurrent = DemoCurrent;
  Request.LineStep = DemoStep;
  return Request;
}

// A machine whose rotor fills every disc used here and whose only term is rho^n sin(n theta)
// per unit current (n = 2 Slot - 1): the potential is I Im(e^(-i n a) z^n) with
// z = (x + i y) / Scale, a plane for slot 1.
TFieldCoefficients PureHarmonic(int Slot, Single Scale) {
  TFieldCoefficients C{};
  C.RotorHarmonics = C.Harmonics = Slot;
  C.RotorTerms[RotorDirect][Slot] = 1;
  C.Scale = Scale;
  C.RotorRadius = 1000;
  C.BoreRadius = 2000;
  C.OuterRadius = 3000;
  return C;
}
TFieldCoefficients Plane() {
  return PureHarmonic(1, 1);
}

// Marks of both passes for a level given in closed form: a level change between the
// samples either side of a pixel marks it and its mirror through the centre; outside the
// disc the level is 0.
template <typename TLevel> TPixels ExpectedMarks(int CX, int CY, int R, TLevel Level) {
  TPixels P;
  auto At = [&](Extended X, Extended Y) { return X * X + Y * Y < R * R ? Level(X, Y) : 0; };
  for (int I = 0; I <= R; ++I)
    for (int J = -R; J <= R; ++J) {
      if (At(J - 0.5L, I) != At(J + 0.5L, I)) {
        P.emplace(CX + J, CY - I);
        P.emplace(CX - J, CY + I);
      }
      if (At(I, J - 0.5L) != At(I, J + 0.5L)) {
        P.emplace(CX + I, CY - J);
        P.emplace(CX - I, CY + J);
      }
    }
  return P;
}

class NothingDrawn : public testing::TestWithParam<std::pair<int, Single>> {};

TEST_P(NothingDrawn, ForAnEmptyDiscOrNoCurrent) {
  const TFieldCoefficients C = Demonstration();
  auto B = Frame(DemoWidth, DemoHeight);
  DrawFieldLines(B->Canvas(), DemoCX, DemoCY, GetParam().first, C, GetParam().second, DemoAngle(5),
                 0, 0, DemoStep);
  EXPECT_TRUE(BlackPixels(*B).empty());
}

INSTANTIATE_TEST_SUITE_P(Demonstration, NothingDrawn,
                         testing::Values(std::make_pair(0, DemoCurrent),
                                         std::make_pair(-1, DemoCurrent),
                                         std::make_pair(DemoRadius, 0.0f)));

TEST(DrawFieldLines, PotentialBelowHalfAStepDrawsNothing) {
  auto B = Frame(64, 64);
  // |y| < 20 inside the disc: every quotient lies below 0.5.
  DrawFieldLines(B->Canvas(), 30, 31, 20, Plane(), 1, 0, 0, 0, 40);
  EXPECT_TRUE(BlackPixels(*B).empty());
}

TEST(DrawFieldLines, OnlyAddsBlack) {
  auto B = Frame(64, 64);
  for (int Y = 0; Y < 64; ++Y)
    for (int X = 0; X < 64; ++X)
      B->Canvas().SetPixel(X, Y, clBlack);
  DrawFieldLines(B->Canvas(), 30, 31, 20, Plane(), 1, 0, 0, 0, 1);
  EXPECT_EQ(BlackPixels(*B).size(), 64u * 64u);
}

struct TPureCase {
  const char* Name;
  int Slot;
  Single Scale, Current, Angle, Step;
};

class PureHarmonicPotential : public testing::TestWithParam<TPureCase> {};

TEST_P(PureHarmonicPotential, MarksTheClosedFormContoursAndRim) {
  const TPureCase& P = GetParam();
  constexpr int CX = 30, CY = 33, R = 20;
  auto B = Frame(64, 70);
  DrawFieldLines(B->Canvas(), CX, CY, R, PureHarmonic(P.Slot, P.Scale), P.Current, P.Angle, 0, 0,
                 P.Step);
  const int N = 2 * P.Slot - 1;
  const Extended Ca = std::cos(N * Extended(P.Angle)), Sa = std::sin(N * Extended(P.Angle));
  const TPixels Expected = ExpectedMarks(CX, CY, R, [&](Extended X, Extended Y) {
    const std::complex<Extended> Z(X / P.Scale, Y / P.Scale);
    std::complex<Extended> Zn = Z;
    for (int K = 2; K <= P.Slot; ++K)
      Zn *= Z * Z;
    // Ties round to even.
    return long(std::nearbyint(P.Current * (Ca * Zn.imag() - Sa * Zn.real()) / P.Step));
  });
  EXPECT_EQ(BlackPixels(*B), Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PureHarmonicPotential,
    testing::Values(
        // y / 1: every column sample at j + 0.5 is a tie.
        TPureCase{"HorizontalTies", 1, 1, 1, 0, 1},
        // About -x / 0.75 (the Single pi/2 leaves a trace of y far from any tie).
        TPureCase{"Vertical", 1, 1, 1, Single(Pi / 2), 0.75f},
        TPureCase{"Oblique", 1, 1, -3, 0.5f, 2.5f},
        // 3 u^2 v - v^3 with u, v in sixteenths: exact, ties included, and not symmetric
        // under the reflections that a plane hides, so a wrong mirror shows.
        TPureCase{"Cubic", 2, 8, 1, 0, 0.5f},
        // Turned, it has no mirror line at all; only the point reflection remains.
        TPureCase{"CubicTurned", 2, 8, 1, 0.3f, 0.5f}),
    [](const testing::TestParamInfo<TPureCase>& I) { return I.param.Name; });

TEST(DrawFieldLines, RimIsMarkedWhereTheLevelInsideIsNotZero) {
  constexpr int CX = 30, CY = 33, R = 20;
  auto B = Frame(64, 70);
  const TCanvas& Cv = B->Canvas();
  // Potential y: level 0 along the centre row, so its ends stay white, while the centre
  // column ends at levels +-20 and its ends are marked.
  DrawFieldLines(B->Canvas(), CX, CY, R, Plane(), 1, 0, 0, 0, 1);
  EXPECT_EQ(Cv.Pixel(CX + R, CY), clWhite);
  EXPECT_EQ(Cv.Pixel(CX - R, CY), clWhite);
  EXPECT_EQ(Cv.Pixel(CX, CY - R), clBlack);
  EXPECT_EQ(Cv.Pixel(CX, CY + R), clBlack);
  // Potential about -x: the other way round; the last pixel of the centre row, at
  // CenterX + Radius, is reached only through the rim.
  auto V = Frame(64, 70);
  DrawFieldLines(V->Canvas(), CX, CY, R, Plane(), 1, Single(Pi / 2), 0, 0, 0.75f);
  EXPECT_EQ(V->Canvas().Pixel(CX + R, CY), clBlack);
  EXPECT_EQ(V->Canvas().Pixel(CX - R, CY), clBlack);
  EXPECT_EQ(V->Canvas().Pixel(CX, CY - R), clWhite);
  EXPECT_EQ(V->Canvas().Pixel(CX, CY + R), clWhite);
}

TEST(DrawFieldLines, DemonstrationAtAngleZeroLeavesTheAxisBandEmpty) {
  const TFieldCoefficients C = Demonstration();
  auto B = Frame(DemoWidth, DemoHeight);
  DrawFieldLines(B->Canvas(), DemoCX, DemoCY, DemoRadius, C, DemoCurrent, 0, 0, 0, DemoStep);
  for (int X = DemoCX - DemoRadius; X <= DemoCX + DemoRadius; ++X)
    EXPECT_EQ(B->Canvas().Pixel(X, DemoCY), clWhite) << X;
  EXPECT_GT(BlackPixels(*B).size(), 1000u);
}

TEST(DrawFieldLines, ZeroLineStepRaises) {
  const TFieldCoefficients C = Demonstration();
  auto B = Frame(DemoWidth, DemoHeight);
  EXPECT_THROW(
      DrawFieldLines(B->Canvas(), DemoCX, DemoCY, DemoRadius, C, DemoCurrent, 0.2f, 0, 0, 0),
      EFloatingPointError);
  const TFieldRaster Raster(C, DemoRadius);
  EXPECT_THROW(Raster.Draw(B->Canvas(), DemoCX, DemoCY, C, DemoCurrent, 0.2f, 0, 0, 0),
               EFloatingPointError);
}

TEST(DrawFieldLines, ZeroScaleRaisesInBothPaths) {
  const TFieldCoefficients C = PureHarmonic(1, 0);
  auto B = Frame(64, 64);
  EXPECT_THROW(DrawFieldLines(B->Canvas(), 30, 31, 20, C, 1, 0, 0, 0, 1), EFloatingPointError);
  EXPECT_THROW(TFieldRaster(C, 20), EFloatingPointError);
}

TEST(FieldRaster, RefusesCoefficientsOfAnotherGeometry) {
  const TFieldCoefficients C = Demonstration();
  const TFieldRaster Raster(C, 40);
  TFieldCoefficients Other = C;
  Other.BoreRadius = 95;
  auto B = Frame(100, 100);
  EXPECT_THROW(Raster.Draw(B->Canvas(), 50, 50, Other, DemoCurrent, 0, 0, 0, DemoStep),
               std::invalid_argument);
  EXPECT_TRUE(BlackPixels(*B).empty());
}

// The start-up frames are drawn through the prepared raster on every core; each must be
// exactly the picture of the plain routine, and in its place.
TEST(FieldRaster, AllDemonstrationFramesMatchThePlainRoutine) {
  const TFieldCoefficients C = Demonstration();
  TFrameRequest Request = DemoRequest();
  std::vector<std::unique_ptr<TBitmap>> Frames;
  RenderFrames(C, Request, Frames);
  ASSERT_EQ(Frames.size(), 72u);
  TPixels Previous;
  for (int J = 0; J < 72; ++J) {
    SCOPED_TRACE(testing::Message() << "frame " << J);
    auto Plain = Frame(DemoWidth, DemoHeight);
    DrawFieldLines(Plain->Canvas(), DemoCX, DemoCY, DemoRadius, C, DemoCurrent, DemoAngle(J), 0, 0,
                   DemoStep);
    ASSERT_TRUE(Frames[J]->Monochrome());
    ASSERT_EQ(Frames[J]->Width(), DemoWidth);
    ASSERT_EQ(Frames[J]->Height(), DemoHeight);
    const TPixels P = BlackPixels(*Plain);
    EXPECT_GT(P.size(), 1000u);
    EXPECT_EQ(Differing(P, BlackPixels(*Frames[J])), 0u);
    EXPECT_GT(Differing(P, Previous), 0u); // the field turns from frame to frame
    Previous = P;
  }
}

// A fault in the frames' shared powers (here a zero scale) reaches whoever asks for the
// frames, and none is handed over; a rendering dropped unfinished stops its workers.
TEST(FrameRendering, FaultsReachTheCallerAndUnfinishedRenderingsStop) {
  TFrameRequest Request;
  Request.Width = 64;
  Request.Height = 64;
  Request.CenterX = 30;
  Request.CenterY = 31;
  Request.Radius = 20;
  Request.RotorCurrent = 1;
  Request.LineStep = 1;
  std::vector<std::unique_ptr<TBitmap>> Frames;
  EXPECT_THROW(RenderFrames(PureHarmonic(1, 0), Request, Frames), EFloatingPointError);
  EXPECT_TRUE(Frames.empty());

  Request = DemoRequest();
  { TFrameRendering Dropped(Demonstration(), Request); } // joins without handing over
  Request.LineStep = 0;                                  // every frame faults: none is appended
  EXPECT_THROW(RenderFrames(Demonstration(), Request, Frames), EFloatingPointError);
  EXPECT_TRUE(Frames.empty());
}

// The powers worked out on several threads are the same as on one.
TEST(FieldRaster, PowersOnSeveralThreadsDrawTheSameFrame) {
  const TFieldCoefficients C = Demonstration();
  const TFieldRaster One(C, DemoRadius, 1), Three(C, DemoRadius, 3);
  auto A = Frame(DemoWidth, DemoHeight), B = Frame(DemoWidth, DemoHeight);
  One.Draw(A->Canvas(), DemoCX, DemoCY, C, DemoCurrent, DemoAngle(5), 0, 0, DemoStep);
  Three.Draw(B->Canvas(), DemoCX, DemoCY, C, DemoCurrent, DemoAngle(5), 0, 0, DemoStep);
  EXPECT_EQ(Differing(BlackPixels(*A), BlackPixels(*B)), 0u);
}

} // namespace
} // namespace vm
