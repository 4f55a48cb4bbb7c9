// Excitation and potential: the region chosen at the boundaries, the powers of z built by
// recurrence, continuity across the boundaries, the odd symmetry the raster relies on, and
// the faults.
#include <cmath>
#include <complex>
#include <limits>

#include <gtest/gtest.h>

#include "MachineField.h"

namespace vm {
namespace {

constexpr Single NaN = std::numeric_limits<Single>::quiet_NaN();

// A solution built by hand; every slot is NaN unless a test sets it, so a slot that should
// not be read poisons the sum.
TFieldSolution HandSolution(int Harmonics, Single Scale, Single RotorSq, Single BoreSq,
                            Single OuterSq) {
  TFieldSolution S;
  S.StatorHarmonics = 0;
  S.RotorHarmonics = S.Harmonics = Harmonics;
  for (int Kind = 0; Kind < KindCount; ++Kind)
    for (int K = 1; K <= MaxHarmonics; ++K)
      S.CosTerms[Kind][K] = S.SinTerms[Kind][K] = K <= Harmonics ? 0.0f : NaN;
  S.Scale = Scale;
  S.RotorRadiusSq = RotorSq;
  S.BoreRadiusSq = BoreSq;
  S.OuterRadiusSq = OuterSq;
  return S;
}

TFieldCoefficients Machine(int Rotor, int Stator) {
  TFieldCoefficients C{};
  for (int K = 1; K <= MaxHarmonics; ++K) {
    C.RotorDistribution[K] = K % 2 ? 0.625f : -0.625f;
    C.StatorDistribution[K] = K % 2 ? 0.5f / K : -0.5f / K;
  }
  InitFieldCoefficients(C, Rotor, Stator, DemoScale, DemoRotorRadius, DemoBoreRadius,
                        DemoOuterRadius, DemoPermeability);
  return C;
}

// Distinct weights per kind show which region a point was evaluated in.
struct TRegionCase {
  Single RSquared;
  Single Expected; // for the point (0, 1) with Scale 1: (inverse * 1/RSquared + direct) * 1
};

class RegionChoice : public testing::TestWithParam<TRegionCase> {};

TEST_P(RegionChoice, FirstMatchingRadiusWins) {
  TFieldSolution S = HandSolution(1, 1, 4, 16, 64);
  const Single Weight[KindCount] = {100, 10000, 100000, 1, 10, 1000};
  for (int Kind = 0; Kind < KindCount; ++Kind)
    S.CosTerms[Kind][1] = Weight[Kind];
  EXPECT_EQ(FieldPotential(S, 0, 1, GetParam().RSquared), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, RegionChoice,
    testing::Values(TRegionCase{2, 1}, TRegionCase{std::nextafter(4.0f, 0.0f), 1},
                    TRegionCase{4, 100 / 4.0f + 10}, TRegionCase{8, 100 / 8.0f + 10},
                    TRegionCase{16, 10000 / 16.0f + 1000}, TRegionCase{32, 10000 / 32.0f + 1000},
                    TRegionCase{64, 100000 / 64.0f}, TRegionCase{128, 100000 / 128.0f}));

// z = (3 + 4i) / 2; its odd powers are exact in a Single, so the recurrence must give them
// exactly: a cosine weight picks Im z^n, a sine weight -Re z^n.
struct TPowerCase {
  int Slot;                         // also the harmonic count, so slot 1 runs no recurrence
  TCoefficientKind Direct, Inverse; // the kinds of the region tested, KindCount for none
  Single BoundarySq;                // all three squared radii: beyond the point or below it
  Single RSquared;                  // for g = Scale^2 / RSquared; not checked against X, Y
};

class PowerRecurrence : public testing::TestWithParam<TPowerCase> {};

TEST_P(PowerRecurrence, GivesOddPowersOfZ) {
  const TPowerCase& P = GetParam();
  const std::complex<Extended> Z(1.5L, 2.0L);
  std::complex<Extended> Zn = Z;
  for (int K = 2; K <= P.Slot; ++K)
    Zn *= Z * Z;
  const Extended G = std::pow(4.0L / P.RSquared, 2 * P.Slot - 1);
  const Single Cd = 3, Sd = -5, Ci = 7, Si = 11;
  const bool HasDirect = P.Direct != KindCount, HasInverse = P.Inverse != KindCount;
  TFieldSolution S = HandSolution(P.Slot, 2, P.BoundarySq, P.BoundarySq, P.BoundarySq);
  if (HasDirect) {
    S.CosTerms[P.Direct][P.Slot] = Cd;
    S.SinTerms[P.Direct][P.Slot] = Sd;
  }
  if (HasInverse) {
    S.CosTerms[P.Inverse][P.Slot] = Ci;
    S.SinTerms[P.Inverse][P.Slot] = Si;
  }
  const Extended Cos = (HasInverse ? Ci * G : 0) + (HasDirect ? Cd : 0);
  const Extended Sin = (HasInverse ? Si * G : 0) + (HasDirect ? Sd : 0);
  EXPECT_EQ(FieldPotential(S, 3, 4, P.RSquared), Single(Cos * Zn.imag() - Sin * Zn.real()));
}

constexpr auto None = KindCount;
INSTANTIATE_TEST_SUITE_P(Slots, PowerRecurrence,
                         testing::Values(TPowerCase{1, RotorDirect, None, 1e9f, 25},
                                         TPowerCase{2, RotorDirect, None, 1e9f, 25},
                                         TPowerCase{3, RotorDirect, None, 1e9f, 25},
                                         TPowerCase{4, RotorDirect, None, 1e9f, 25},
                                         TPowerCase{1, None, OutsideInverse, 8, 16},
                                         TPowerCase{3, None, OutsideInverse, 8, 16},
                                         TPowerCase{4, None, OutsideInverse, 8, 16}));

// With g = 4 / RSquared inexact, g, g^2 and every G[k] are rounded to a Single on the way,
// and the outside term is formed from those. The powers of z stay exact up to z^9.
TEST(FieldPotential, InversePowersAreRoundedStepByStep) {
  for (Single R2 : {3.0f, 5.0f, 7.0f, 11.0f, 13.0f, 17.0f}) {
    const Single G1 = Single(4.0L / R2), Q = Single(Extended(G1) * G1);
    Single G = G1;
    std::complex<Extended> Zn(1.5L, 2.0L);
    for (int K = 2; K <= 5; ++K) {
      G = Single(Extended(G) * Q);
      Zn *= std::complex<Extended>(-1.75L, 6.0L); // z^2
      TFieldSolution S = HandSolution(K, 2, 1, 1, 1);
      S.CosTerms[OutsideInverse][K] = 3;
      S.SinTerms[OutsideInverse][K] = -5;
      EXPECT_EQ(FieldPotential(S, 3, 4, R2), Single((3 * Zn.imag() - -5 * Zn.real()) * G))
          << "RSquared " << R2 << " slot " << K;
    }
  }
}

TEST(FieldPotential, GapTermsCombineInverseAndDirect) {
  TFieldSolution S = HandSolution(2, 2, 4, 1e6f, 2e6f);
  S.CosTerms[GapDirect][2] = 3;
  S.SinTerms[GapDirect][2] = -5;
  S.CosTerms[GapInverse][2] = 64;
  S.SinTerms[GapInverse][2] = 128;
  // z^3 = -14.625 + 5.5i, g = 4/16, g^3 = 1/64.
  const Single Expected = (64.0f / 64 + 3) * 5.5f - (128.0f / 64 - 5) * -14.625f;
  EXPECT_EQ(FieldPotential(S, 3, 4, 16), Expected);
}

TEST(FieldPotential, NoHarmonicsGiveZero) {
  const TFieldSolution S = HandSolution(0, 10, 6400, 8100, 16900);
  for (Single R2 : {1.0f, 7000.0f, 9000.0f, 20000.0f})
    EXPECT_EQ(FieldPotential(S, 1, 2, R2), 0.0f) << R2;
}

TEST(ExciteField, NoHarmonicsWriteOnlyCountsScaleAndSquaredRadii) {
  TFieldCoefficients C{};
  InitFieldCoefficients(C, 0, 0, 10, 80, 90, 130, 10000);
  TFieldSolution S = HandSolution(20, -1, -1, -1, -1);
  ExciteField(S, C, 12, 0.5f, 3, 0.25f);
  EXPECT_EQ(S.Harmonics, 0);
  EXPECT_EQ(S.RotorHarmonics, 0);
  EXPECT_EQ(S.StatorHarmonics, 0);
  EXPECT_EQ(S.Scale, 10.0f);
  EXPECT_EQ(S.RotorRadiusSq, 6400.0f);
  EXPECT_EQ(S.BoreRadiusSq, 8100.0f);
  EXPECT_EQ(S.OuterRadiusSq, 16900.0f);
  for (int Kind = 0; Kind < KindCount; ++Kind)
    for (int K = 1; K <= MaxHarmonics; ++K) {
      EXPECT_EQ(S.CosTerms[Kind][K], 0.0f); // HandSolution's zeros, untouched
      EXPECT_EQ(S.SinTerms[Kind][K], 0.0f);
    }
}

TEST(ExciteField, FactorsFollowCurrentAndOddMultiplesOfTheAngle) {
  // Unit coefficients in every rotor slot expose the factors; the stator adds twice its own.
  TFieldCoefficients C{};
  C.RotorHarmonics = 3;
  C.StatorHarmonics = 2;
  C.Harmonics = 3;
  C.Scale = 1;
  for (int Kind = 0; Kind < KindCount; ++Kind)
    for (int K = 1; K <= 3; ++K) {
      C.RotorTerms[Kind][K] = 1;
      C.StatorTerms[Kind][K] = K <= 2 ? 2 : 0;
    }
  TFieldSolution S;
  const Single Ra = 0.3f, Sa = -1.1f;
  ExciteField(S, C, 12, Ra, 5, Sa);
  for (int Kind = 0; Kind < KindCount; ++Kind)
    for (int K = 1; K <= 3; ++K) {
      const int N = 2 * K - 1;
      const Single RC = Single(std::cos(Extended(N) * Ra) * 12);
      const Single RS = Single(12 * std::sin(Extended(N) * Ra));
      const Single SC = K <= 2 ? Single(std::cos(Extended(N) * Sa) * 5) : 0;
      const Single SS = K <= 2 ? Single(5 * std::sin(Extended(N) * Sa)) : 0;
      EXPECT_EQ(S.CosTerms[Kind][K], Single(Extended(RC) + 2 * Extended(SC))) << K;
      EXPECT_EQ(S.SinTerms[Kind][K], Single(Extended(RS) + 2 * Extended(SS))) << K;
    }
}

TEST(FieldPotential, RotorAtAngleZeroVanishesOnTheXAxis) {
  const TFieldCoefficients C = Machine(7, 0);
  TFieldSolution S;
  ExciteField(S, C, 12, 0, 0, 0);
  for (int Kind = 0; Kind < KindCount; ++Kind)
    for (int K = 1; K <= 7; ++K)
      ASSERT_EQ(S.SinTerms[Kind][K], 0.0f);
  for (Single X : {0.5f, 40.0f, 79.5f, 80.0f, 85.0f, 90.0f, 110.0f, 129.5f, 130.0f, 150.0f}) {
    EXPECT_EQ(FieldPotential(S, X, 0, X * X), 0.0f) << X;
    EXPECT_EQ(FieldPotential(S, -X, 0, X * X), 0.0f) << -X;
  }
}

TEST(FieldPotential, NoCurrentGivesZeroEverywhere) {
  const TFieldCoefficients C = Machine(7, 7);
  TFieldSolution S;
  ExciteField(S, C, 0, 0.4f, 0, 1.3f);
  for (int X = -140; X <= 140; X += 7)
    for (int Y = -140; Y <= 140; Y += 11)
      EXPECT_EQ(FieldPotential(S, X, Y, Single(X * X + Y * Y + 0.25f)), 0.0f);
}

// Points exactly on the boundary circles, evaluated once with the outer region's terms
// (RSquared = R^2) and once with the inner one's (RSquared just below it).
TEST(FieldPotential, ContinuousAcrossTheRegionBoundaries) {
  const TFieldCoefficients C = Machine(7, 7);
  TFieldSolution S;
  ExciteField(S, C, 12, 0.7f, 5, 2.1f);
  struct TCircle {
    Single R;
    int Points[4][2];
  } Circles[] = {{80, {{80, 0}, {48, 64}, {64, 48}, {0, 80}}},
                 {90, {{90, 0}, {54, 72}, {72, 54}, {0, 90}}},
                 {130, {{130, 0}, {50, 120}, {78, 104}, {66, 112}}}};
  for (const TCircle& Circle : Circles) {
    const Single R2 = Circle.R * Circle.R;
    const Single Below = std::nextafter(R2, 0.0f);
    Extended Peak = 0;
    Extended Worst = 0;
    for (const auto& Pt : Circle.Points)
      for (int Sx : {1, -1})
        for (int Sy : {1, -1}) {
          const Single X = Sx * Pt[0], Y = Sy * Pt[1];
          const Single Outer = FieldPotential(S, X, Y, R2);
          const Single Inner = FieldPotential(S, X, Y, Below);
          Peak = std::max({Peak, Extended(std::fabs(Outer)), Extended(std::fabs(Inner))});
          Worst = std::max(Worst, Extended(std::fabs(Outer - Inner)));
        }
    SCOPED_TRACE(testing::Message() << "radius " << Circle.R);
    EXPECT_GT(double(Peak), 0.0);
    EXPECT_LE(double(Worst), 2e-3 * double(Peak));
  }
}

// The raster marks each pixel and its mirror through the centre: the potential must be
// exactly odd, which symmetric rounding gives bit for bit.
TEST(FieldPotential, OddUnderPointReflection) {
  const TFieldCoefficients C = Machine(7, 5);
  TFieldSolution S;
  ExciteField(S, C, 12, 0.9f, -4, 0.2f);
  int NonZero = 0;
  for (int Xi = 0; Xi <= 150; Xi += 3)
    for (int Yi = -150; Yi <= 150; Yi += 5) {
      const Single X = Xi + 0.5f, Y = Single(Yi);
      const Single D = Single(Extended(X) * X + Extended(Y) * Y);
      const Single P = FieldPotential(S, X, Y, D);
      NonZero += P != 0;
      ASSERT_EQ(FieldPotential(S, -X, -Y, D), -P) << X << ", " << Y;
    }
  EXPECT_GT(NonZero, 1000);
}

// ---------------------------------------------------------------------------------------
// Faults raise our exception.

TEST(FieldPotential, ZeroDistanceRaises) {
  const TFieldCoefficients C = Machine(7, 0);
  TFieldSolution S;
  ExciteField(S, C, 12, 0.3f, 0, 0);
  EXPECT_THROW(FieldPotential(S, 0, 0, 0), EFloatingPointError);
  // rho^-2 is formed even with one harmonic in the rotor, where nothing uses it.
  TFieldSolution One = HandSolution(1, 10, 6400, 8100, 16900);
  One.CosTerms[RotorDirect][1] = 1;
  EXPECT_THROW(FieldPotential(One, 0, 0, 0), EFloatingPointError);
}

TEST(FieldPotential, SumTooLargeForASingleRaises) {
  TFieldSolution S = HandSolution(1, 1, 1e6f, 2e6f, 3e6f);
  S.CosTerms[RotorDirect][1] = 3e38f;
  EXPECT_NO_THROW(FieldPotential(S, 0, 1, 1));
  EXPECT_THROW(FieldPotential(S, 0, 2, 4), EFloatingPointError);
}

TEST(FieldPotential, ZeroScaleRaises) {
  TFieldSolution S = HandSolution(1, 0, 6400, 8100, 16900);
  EXPECT_THROW(FieldPotential(S, 3, 4, 25), EFloatingPointError);
  EXPECT_THROW(FieldPotential(S, 0, 0, 25), EFloatingPointError);
}

TEST(FieldPotential, PowerTooLargeForASingleRaises) {
  // rho = 13 at the outer radius: rho^39 exceeds a Single long before the sum is formed.
  TFieldSolution S = HandSolution(20, 10, 6400, 8100, 16900);
  EXPECT_THROW(FieldPotential(S, 130, 0, 16900), EFloatingPointError);
  // rho^-2 = 400 next to the centre: rho^-30 does too.
  S.Harmonics = 8;
  EXPECT_THROW(FieldPotential(S, 0.5f, 0, 0.25f), EFloatingPointError);
  S.Harmonics = 7;
  EXPECT_NO_THROW(FieldPotential(S, 0.5f, 0, 0.25f));
}

TEST(ExciteField, WeightTooLargeForASingleRaises) {
  const TFieldCoefficients C = Machine(7, 0);
  TFieldSolution S;
  EXPECT_THROW(ExciteField(S, C, 3e38f, 0.3f, 0, 0), EFloatingPointError);
}

} // namespace
} // namespace vm
