// Coefficients of the field model: the interface conditions they exist to satisfy, their
// closed forms in the degenerate cases, which slots a call writes, and how a fault leaves
// the record.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

#include "MachineField.h"

namespace vm {
namespace {

// A value no coefficient call produces, so a slot that still holds it was never written.
constexpr Single Sentinel = -12345.5f;

// Rotor weights alternate at 0.625 and stator weights fall as 1/K with their own signs and sizes,
// so an overwritten distribution slot shows. The interface test reads these weights back as the
// jumps.
Single RotorW(int K) {
  return K % 2 ? 0.625f : -0.625f;
}
Single StatorW(int K) {
  return K % 2 ? 0.4f / K : -0.3f / K;
}

// Every slot and scalar holds a value that no call produces, so that untouched slots show.
TFieldCoefficients SentinelRecord() {
  // Harmonic slots run from 1 to MaxHarmonics, so slot 0 is left as it is. Every kind of both
  // windings gets the sentinel, the three counts get -99 and the four scalars the sentinel too.
  TFieldCoefficients C;
  C.StatorHarmonics = C.RotorHarmonics = C.Harmonics = -99;
  for (int Kind = 0; Kind < KindCount; ++Kind)
    for (int K = 1; K <= MaxHarmonics; ++K)
      C.RotorTerms[Kind][K] = C.StatorTerms[Kind][K] = Sentinel;
  for (int K = 1; K <= MaxHarmonics; ++K) {
    C.RotorDistribution[K] = RotorW(K);
    C.StatorDistribution[K] = StatorW(K);
  }
  C.Scale = C.RotorRadius = C.BoreRadius = C.OuterRadius = Sentinel;
  return C;
}

struct TCall {
  const char* Name;
  int Rotor, Stator;
  Single Scale, R1, R2, R3, Mu;
};

TFieldCoefficients Init(const TCall& Call) {
  // Each call starts from a fresh sentinel record, so the result shows exactly what
  // InitFieldCoefficients wrote.
  TFieldCoefficients C = SentinelRecord();
  InitFieldCoefficients(C, Call.Rotor, Call.Stator, Call.Scale, Call.R1, Call.R2, Call.R3, Call.Mu);
  return C;
}

void ExpectScalarsStored(const TFieldCoefficients& C, const TCall& Call) {
  EXPECT_EQ(C.RotorHarmonics, Call.Rotor);
  EXPECT_EQ(C.StatorHarmonics, Call.Stator);
  // The shared count is the larger of the two windings' counts: ThreeAndFive stores 5.
  EXPECT_EQ(C.Harmonics, std::max(Call.Rotor, Call.Stator));
  EXPECT_EQ(C.Scale, Call.Scale);
  EXPECT_EQ(C.RotorRadius, Call.R1);
  EXPECT_EQ(C.BoreRadius, Call.R2);
  EXPECT_EQ(C.OuterRadius, Call.R3);
}

void ExpectDistributionsUnchanged(const TFieldCoefficients& C) {
  for (int K = 1; K <= MaxHarmonics; ++K) {
    EXPECT_EQ(C.RotorDistribution[K], RotorW(K)) << "slot " << K;
    EXPECT_EQ(C.StatorDistribution[K], StatorW(K)) << "slot " << K;
  }
}

// Slots 1..Computed are new (neither the sentinel nor, for these calls, zero), slots up to
// Zeroed are 0.0 and the rest keep the sentinel.
void ExpectSlots(const TKindTables& T, int Computed, int Zeroed, const char* Winding) {
  // Assumes Computed is at most Zeroed. For ThreeAndFive the rotor has slots 1 to 3 computed, 4
  // and 5 zeroed, and 6 onwards still at the sentinel.
  for (int Kind = 0; Kind < KindCount; ++Kind)
    for (int K = 1; K <= MaxHarmonics; ++K) {
      SCOPED_TRACE(testing::Message() << Winding << " kind " << Kind << " slot " << K);
      if (K <= Computed)
        EXPECT_NE(T[Kind][K], Sentinel);
      else if (K <= Zeroed)
        EXPECT_EQ(T[Kind][K], 0.0f);
      else
        EXPECT_EQ(T[Kind][K], Sentinel);
    }
}

// ---------------------------------------------------------------------------------------
// Interface conditions: A continuous at the three radii; (1/m) dA/drho continuous where
// the winding has no conductors and jumping by mu0 * Scale * W at its own radius.

enum TRegion { InRotor, InGap, InIron, Outside };

struct TSide {
  Extended A;    // potential of the slot, radial factor only
  Extended Flux; // (1/m) dA/drho
};

TSide Evaluate(const TKindTables& T, int K, TRegion Region, Extended Rho, Extended Mu) {
  const int N = 2 * K - 1;
  Extended Direct = 0, Inverse = 0, M = 1;
  switch (Region) {
  case InRotor:
    Direct = T[RotorDirect][K];
    M = Mu;
    break;
  case InGap:
    Direct = T[GapDirect][K];
    Inverse = T[GapInverse][K];
    break;
  case InIron:
    Direct = T[IronDirect][K];
    Inverse = T[IronInverse][K];
    M = Mu;
    break;
  case Outside:
    Inverse = T[OutsideInverse][K];
    break;
  }
  TSide S;
  S.A = Direct * std::pow(Rho, N) + Inverse * std::pow(Rho, -N);
  S.Flux = N * (Direct * std::pow(Rho, N - 1) - Inverse * std::pow(Rho, -N - 1)) / M;
  return S;
}

struct TConditionCase {
  TCall Call;
  double Tolerance; // residual relative to the larger side
};

class InterfaceConditions : public testing::TestWithParam<TConditionCase> {};

TEST_P(InterfaceConditions, HoldForEverySlotOfBothWindings) {
  const TCall& Call = GetParam().Call;
  const double Tol = GetParam().Tolerance;
  const TFieldCoefficients C = Init(Call);
  // Radii are divided by Scale and taken as Single. Boundary B separates region B from region B +
  // 1, so boundary 0 sits at rho1 between rotor and gap.
  const Extended Rho[3] = {Single(Extended(Call.R1) / Call.Scale),
                           Single(Extended(Call.R2) / Call.Scale),
                           Single(Extended(Call.R3) / Call.Scale)};
  struct TWinding {
    const TKindTables& Terms;
    const THarmonicTable& W;
    int Count;
    int OwnBoundary;
  } Windings[] = {{C.RotorTerms, C.RotorDistribution, Call.Rotor, 0},
                  {C.StatorTerms, C.StatorDistribution, Call.Stator, 1}};
  for (const TWinding& Wd : Windings)
    for (int K = 1; K <= Wd.Count; ++K)
      for (int B = 0; B < 3; ++B) {
        SCOPED_TRACE(testing::Message() << (Wd.OwnBoundary ? "stator" : "rotor") << " slot " << K
                                        << " boundary " << B + 1);
        const TSide In = Evaluate(Wd.Terms, K, TRegion(B), Rho[B], Call.Mu);
        const TSide Out = Evaluate(Wd.Terms, K, TRegion(B + 1), Rho[B], Call.Mu);
        // The jump is Mu0 * Scale * W[K] at the winding's own radius; at the other boundaries both
        // A and flux must match.
        const Extended Jump = B == Wd.OwnBoundary ? Mu0 * Call.Scale * Wd.W[K] : 0;
        // Residuals are measured against the larger magnitude on either side, plus the jump for
        // flux, so the check scales with slots whose coefficients span many orders of magnitude.
        const Extended ASize = std::max(std::fabs(In.A), std::fabs(Out.A));
        EXPECT_LE(double(std::fabs(In.A - Out.A)), Tol * double(ASize));
        const Extended FSize = std::max({std::fabs(In.Flux), std::fabs(Out.Flux), std::fabs(Jump)});
        EXPECT_LE(double(std::fabs(In.Flux - Out.Flux - Jump)), Tol * double(FSize));
      }
}

// Without iron (Mu 1) the conditions hold to 1e-6, while the cases with Mu from 50 to 10000 allow
// 2e-3. WeakIron and ThinStator give the two windings different slot counts.
INSTANTIATE_TEST_SUITE_P(
    Machines, InterfaceConditions,
    testing::Values(TConditionCase{{"Demonstration", 7, 7, 10, 80, 90, 130, 10000}, 2e-3},
                    TConditionCase{{"NoIron", 7, 7, 10, 80, 90, 130, 1}, 1e-6},
                    TConditionCase{{"WeakIron", 5, 3, 7, 30, 45, 70, 50}, 2e-3},
                    TConditionCase{{"ThinStator", 4, 6, 2.5f, 12, 13, 15, 800}, 2e-3}),
    [](const testing::TestParamInfo<TConditionCase>& I) { return I.param.Call.Name; });

// ---------------------------------------------------------------------------------------
// Closed forms.

TEST(FieldCoefficients, DemonstrationDistributionAlternates) {
  TFieldCoefficients C = SentinelRecord();
  SetDemonstrationDistribution(C);
  // Odd slots are positive and even slots negative.
  for (int K = 1; K <= DemoRotorHarmonics; ++K)
    EXPECT_EQ(C.RotorDistribution[K], K % 2 ? 0.625f : -0.625f) << "slot " << K;
}

// Without iron D is 4 and every ratio is 0, 1/2, x/2, y/2 or xy/2, so each coefficient has
// a short closed form; x, y and the ratios are Singles, as the rounding points make them.
TEST(FieldCoefficients, PermeabilityOneGivesTheFreeSpaceForms) {
  const TCall Call{"", 7, 7, 10, 80, 90, 130, 1};
  const TFieldCoefficients C = Init(Call);
  // In slot 1, N = 1, so Pr = 8^0 = 1 and Inner = Mu0 * 10 * 0.625 / 2, with X = (8/9)^2 and Y =
  // (9/13)^2 taken as Singles.
  const Extended Rho1 = 8, Rho2 = 9, Rho3 = 13;
  for (int K = 1; K <= 7; ++K) {
    SCOPED_TRACE(testing::Message() << "slot " << K);
    const int N = 2 * K - 1;
    const Extended X = Single(IntPower(80.0L / 90, 2 * N));
    const Extended Y = Single(IntPower(90.0L / 130, 2 * N));
    // Free space leaves the rotor winding no direct term beyond its own radius and the stator
    // winding no gap inverse or iron direct term.
    EXPECT_EQ(C.RotorTerms[GapDirect][K], 0.0f);
    EXPECT_EQ(C.RotorTerms[IronDirect][K], 0.0f);
    EXPECT_EQ(C.StatorTerms[GapInverse][K], 0.0f);
    EXPECT_EQ(C.StatorTerms[IronDirect][K], 0.0f);

    const Extended Fr = Mu0 * Call.Scale * RotorW(K) / N, Pr = IntPower(Rho1, N - 1);
    const Single Inner = Single(0.5L * Fr / Pr);
    EXPECT_EQ(C.RotorTerms[RotorDirect][K], Inner);
    // Exact equality shows that the 0.5 and 1/N factors round the same whichever order they are
    // applied in.
    EXPECT_EQ(Inner, Single(Mu0 * Call.Scale * RotorW(K) / (2 * N) / IntPower(Rho1, N - 1)));
    EXPECT_EQ(C.RotorTerms[GapInverse][K], Single(IntPower(Rho1, 2 * N) * 0.5L * Fr / Pr));
    EXPECT_EQ(C.RotorTerms[IronInverse][K], Single(IntPower(Rho2, 2 * N) * (X / 2) * Fr / Pr));
    EXPECT_EQ(C.RotorTerms[OutsideInverse][K],
              Single(IntPower(Rho3, 2 * N) * Single(X * Y / 2) * Fr / Pr));
    const Single Outer = Single(IntPower(Rho1, 2 * N) * Inner);
    // EXPECT_FLOAT_EQ allows four units in the last place. Each outer term is rho^(2N) times the
    // same quotient, reached through different Single roundings.
    EXPECT_FLOAT_EQ(C.RotorTerms[GapInverse][K], Outer);
    EXPECT_FLOAT_EQ(C.RotorTerms[IronInverse][K], Outer);
    EXPECT_FLOAT_EQ(C.RotorTerms[OutsideInverse][K], Outer);

    const Extended Fs = Mu0 * Call.Scale * StatorW(K) / N, Ps = IntPower(Rho2, N - 1);
    EXPECT_EQ(C.StatorTerms[RotorDirect][K], Single(0.5L * Fs / Ps));
    EXPECT_EQ(C.StatorTerms[GapDirect][K], Single(0.5L * Fs / Ps));
    EXPECT_EQ(C.StatorTerms[IronInverse][K], Single(IntPower(Rho2, 2 * N) * 0.5L * Fs / Ps));
    EXPECT_EQ(C.StatorTerms[OutsideInverse][K], Single(IntPower(Rho3, 2 * N) * (Y / 2) * Fs / Ps));
    EXPECT_FLOAT_EQ(C.StatorTerms[IronInverse][K], C.StatorTerms[OutsideInverse][K]);
  }
}

TEST(FieldCoefficients, RotorRadiusZeroWithOneSlotLeavesOnlyTheInnerTerm) {
  // With R1 = 0 and one slot, N - 1 = 0, so rho1^(N-1) = 0^0 = 1 and nothing divides by zero. The
  // rotor direct term reduces to F/(Mu + 1). The stator has no slots, yet Harmonics = 1 still
  // zeroes its slot 1.
  const TCall Call{"", 1, 0, 10, 0, 90, 130, 10000};
  const TFieldCoefficients C = Init(Call);
  const Extended F = Mu0 * 10000 * Call.Scale * RotorW(1);
  // The ratio reduces to 1/(mu + 1), a Single before it scales F.
  EXPECT_EQ(C.RotorTerms[RotorDirect][1], Single(Extended(Single(1.0L / 10001)) * F));
  EXPECT_FLOAT_EQ(C.RotorTerms[RotorDirect][1], Single(F / (10000 + 1)));
  for (TCoefficientKind Kind : {GapInverse, IronInverse, OutsideInverse, GapDirect, IronDirect})
    EXPECT_EQ(C.RotorTerms[Kind][1], 0.0f) << "kind " << Kind;
  ExpectSlots(C.RotorTerms, 1, 1, "rotor");
  ExpectSlots(C.StatorTerms, 0, 1, "stator");
}

TEST(FieldCoefficients, DemonstrationSignsAndMagnitudes) {
  TFieldCoefficients C = SentinelRecord();
  SetDemonstrationDistribution(C);
  InitDemonstrationCoefficients(C);
  ExpectScalarsStored(C, {"", 7, 0, 10, 80, 90, 130, 10000});
  ExpectSlots(C.RotorTerms, 7, 7, "rotor");
  ExpectSlots(C.StatorTerms, 0, 7, "stator");
  for (int Kind = 0; Kind < KindCount; ++Kind) {
    // Every kind numbered up to OutsideInverse is treated as an inverse term and the rest as
    // direct.
    const bool Inverse = Kind <= OutsideInverse;
    for (int K = 1; K <= 7; ++K) {
      SCOPED_TRACE(testing::Message() << "kind " << Kind << " slot " << K);
      const Single V = C.RotorTerms[Kind][K];
      const bool SameSign = std::signbit(V) == std::signbit(C.RotorDistribution[K]);
      // Only IronDirect takes the sign opposite to the distribution.
      EXPECT_EQ(SameSign, Kind != IronDirect);
      if (K > 1) {
        // From slot to slot, inverse terms must grow and direct terms shrink.
        const Single Prev = std::fabs(C.RotorTerms[Kind][K - 1]);
        if (Inverse)
          EXPECT_GT(std::fabs(V), Prev);
        else
          EXPECT_LT(std::fabs(V), Prev);
      }
    }
  }
  // At slot 7 (N = 13) the direct terms fall below 1e-16, while the gap and iron inverse terms
  // exceed 1e6.
  for (TCoefficientKind Kind : {RotorDirect, GapDirect, IronDirect})
    EXPECT_LT(std::fabs(C.RotorTerms[Kind][7]), 1e-16f) << "kind " << Kind;
  EXPECT_GT(std::fabs(C.RotorTerms[GapInverse][7]), 1e6f);
  EXPECT_GT(std::fabs(C.RotorTerms[IronInverse][7]), 1e6f);
}

TEST(FieldCoefficients, AllTwentySlotsUnderflowSilently) {
  // At slot 20, N = 39. The direct terms drop below FLT_MIN without raising, and the outermost
  // inverse term stays finite.
  const TCall Call{"", 20, 20, 10, 80, 90, 130, 10000};
  TFieldCoefficients C;
  ASSERT_NO_THROW(C = Init(Call));
  for (TCoefficientKind Kind : {RotorDirect, GapDirect, IronDirect})
    EXPECT_LT(std::fabs(C.RotorTerms[Kind][20]), FLT_MIN) << "kind " << Kind;
  EXPECT_TRUE(std::isfinite(C.RotorTerms[OutsideInverse][20]));
}

// ---------------------------------------------------------------------------------------
// Which slots a call writes.

struct TSlotCase {
  TCall Call;
  // These are the Computed and Zeroed bounds passed to ExpectSlots for each winding.
  int RotorComputed, StatorComputed, Harmonics;
};

class SlotsWritten : public testing::TestWithParam<TSlotCase> {};

TEST_P(SlotsWritten, ComputedThenZeroedThenUntouched) {
  const TSlotCase& P = GetParam();
  const TFieldCoefficients C = Init(P.Call);
  ExpectScalarsStored(C, P.Call);
  // The distributions are read but never written.
  ExpectDistributionsUnchanged(C);
  ExpectSlots(C.RotorTerms, P.RotorComputed, P.Harmonics, "rotor");
  ExpectSlots(C.StatorTerms, P.StatorComputed, P.Harmonics, "stator");
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SlotsWritten,
    testing::Values(TSlotCase{{"None", 0, 0, 10, 80, 90, 130, 10000}, 0, 0, 0},
                    // Nothing is computed, so radii that would fault are harmless.
                    TSlotCase{{"NoneWithZeroRadii", 0, 0, 10, 0, 0, 0, 10000}, 0, 0, 0},
                    TSlotCase{{"ThreeAndFive", 3, 5, 10, 80, 90, 130, 10000}, 3, 5, 5},
                    TSlotCase{{"StatorOnly", 0, 2, 10, 80, 90, 130, 10000}, 0, 2, 2},
                    TSlotCase{{"Full", 20, 20, 10, 80, 90, 130, 1}, 20, 20, 20}),
    [](const testing::TestParamInfo<TSlotCase>& I) { return I.param.Call.Name; });

// Rotor and stator counts outside 0 to 20, the range whose ends the None and Full cases accept;
// the most negative int is among them.
class CountsOutOfRange : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(CountsOutOfRange, AreRejectedBeforeAnythingIsWritten) {
  TFieldCoefficients C = SentinelRecord();
  const TFieldCoefficients Before = C;
  EXPECT_THROW(
      InitFieldCoefficients(C, GetParam().first, GetParam().second, 10, 80, 90, 130, 10000),
      std::invalid_argument);
  // memcmp compares the whole record byte for byte, so a rejection must come before even the
  // scalars are stored, unlike the faults below.
  EXPECT_EQ(std::memcmp(&C, &Before, sizeof C), 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, CountsOutOfRange,
                         testing::Values(std::make_pair(-1, 0), std::make_pair(21, 0),
                                         std::make_pair(0, -1), std::make_pair(7, 21),
                                         std::make_pair(-2147483647 - 1, 0)));

// ---------------------------------------------------------------------------------------
// Faults: the scalars are stored, slots finished before the fault are new, a winding's
// zeroing runs only once all its slots are done, everything else keeps its contents.

struct TFaultCase {
  TCall Call;
  // Computed and Zeroed bounds for each winding, as ExpectSlots reads them.
  int RotorComputed, RotorZeroed, StatorComputed, StatorZeroed;
};

class Faults : public testing::TestWithParam<TFaultCase> {};

TEST_P(Faults, RaiseAndLeaveTheRecordAsFarAsItGot) {
  const TFaultCase& P = GetParam();
  TFieldCoefficients C = SentinelRecord();
  EXPECT_THROW(InitFieldCoefficients(C, P.Call.Rotor, P.Call.Stator, P.Call.Scale, P.Call.R1,
                                     P.Call.R2, P.Call.R3, P.Call.Mu),
               EFloatingPointError);
  // The scalars are stored before any slot is computed, so even a fault in slot 1 leaves them in
  // place.
  ExpectScalarsStored(C, P.Call);
  ExpectDistributionsUnchanged(C);
  ExpectSlots(C.RotorTerms, P.RotorComputed, P.RotorZeroed, "rotor");
  ExpectSlots(C.StatorTerms, P.StatorComputed, P.StatorZeroed, "stator");
}

// A zero scale, Mu = -1 (which makes Mu + 1 zero) and a zero outer radius fault before any rotor
// slot is finished. In RotorRadiusZeroThenStator the rotor keeps slot 1 and faults in slot 2, so
// the stator is never reached. In the last case 1e-30 / 1e20 leaves a Single bore radius of 0: the
// rotor's one slot is done and its slot 2 zeroed, then stator slot 1 is done and slot 2 faults.
INSTANTIATE_TEST_SUITE_P(
    Calls, Faults,
    testing::Values(
        TFaultCase{{"ZeroScale", 7, 0, 0, 80, 90, 130, 10000}, 0, 0, 0, 0},
        TFaultCase{{"PermeabilityMinusOne", 7, 3, 10, 80, 90, 130, -1}, 0, 0, 0, 0},
        TFaultCase{{"ZeroOuterRadius", 7, 0, 10, 80, 90, 0, 10000}, 0, 0, 0, 0},
        // rho1^2 divides slot 2.
        TFaultCase{{"RotorRadiusZeroTwoSlots", 2, 0, 10, 0, 90, 130, 10000}, 1, 1, 0, 0},
        TFaultCase{{"RotorRadiusZeroThenStator", 3, 2, 10, 0, 90, 130, 10000}, 1, 1, 0, 0},
        // The bore radius vanishes once normalised, so rho2^2 divides stator slot 2 while
        // the rotor winding, finished and zeroed, is untouched by it.
        TFaultCase{{"BoreVanishesInStatorSlot2", 1, 2, 1e20f, 0, 1e-30f, 1, 10000}, 1, 2, 1, 1}),
    [](const testing::TestParamInfo<TFaultCase>& I) { return I.param.Call.Name; });

TEST(FieldCoefficients, RotorRadiusZeroKeepsSlotOneBeforeTheFault) {
  TFieldCoefficients C = SentinelRecord();
  EXPECT_THROW(InitFieldCoefficients(C, 2, 0, 10, 0, 90, 130, 10000), EFloatingPointError);
  // Slot 1 holds F/(Mu + 1) to four units in the last place. Its gap inverse term, which carries
  // rho1^(2N) = 0, is exactly 0.
  EXPECT_FLOAT_EQ(C.RotorTerms[RotorDirect][1], Single(Mu0 * 10000 * 10 * RotorW(1) / (10000 + 1)));
  EXPECT_EQ(C.RotorTerms[GapInverse][1], 0.0f);
}

} // namespace
} // namespace vm
