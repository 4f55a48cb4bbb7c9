#include "MachineField.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/Graphics.h"

namespace vm {

namespace {

// Coefficients of one winding and slot before they are stored, so that a fault in the
// middle of a slot leaves the whole slot with its previous contents.
struct TSlotTerms {
  Single Term[KindCount];
};

// The six coefficients from the six ratios: inverse kinds carry rho^(2n) of their region.
TSlotTerms SlotTerms(const Single (&Q)[KindCount], Extended F, Extended P, Single Rho1, Single Rho2,
                     Single Rho3, int N) {
  TSlotTerms T;
  T.Term[GapInverse] = ToSingle(IntPower(Rho1, 2 * N) * Q[GapInverse] * F / P);
  T.Term[IronInverse] = ToSingle(IntPower(Rho2, 2 * N) * Q[IronInverse] * F / P);
  T.Term[OutsideInverse] = ToSingle(IntPower(Rho3, 2 * N) * Q[OutsideInverse] * F / P);
  T.Term[RotorDirect] = ToSingle(Q[RotorDirect] * F / P);
  T.Term[GapDirect] = ToSingle(Q[GapDirect] * F / P);
  T.Term[IronDirect] = ToSingle(Q[IronDirect] * F / P);
  return T;
}

void StoreSlot(TKindTables& Tables, int K, const TSlotTerms& T) {
  for (int Kind = 0; Kind < KindCount; ++Kind)
    Tables[Kind][K] = T.Term[Kind];
}

void ClearSlots(TKindTables& Tables, int From, int To) {
  for (int K = From; K <= To; ++K)
    for (int Kind = 0; Kind < KindCount; ++Kind)
      Tables[Kind][K] = 0.0f;
}

} // namespace

void InitFieldCoefficients(TFieldCoefficients& C, int RotorHarmonics, int StatorHarmonics,
                           Single Scale, Single RotorRadius, Single BoreRadius, Single OuterRadius,
                           Single Permeability) {
  if (RotorHarmonics < 0 || RotorHarmonics > MaxHarmonics || StatorHarmonics < 0 ||
      StatorHarmonics > MaxHarmonics)
    throw std::invalid_argument("Harmonic counts must lie in 0.." + std::to_string(MaxHarmonics) +
                                " (rotor " + std::to_string(RotorHarmonics) + ", stator " +
                                std::to_string(StatorHarmonics) + ")");
  ClearFloatingPointFaults();

  C.RotorHarmonics = RotorHarmonics;
  C.StatorHarmonics = StatorHarmonics;
  C.Harmonics = RotorHarmonics > StatorHarmonics ? RotorHarmonics : StatorHarmonics;
  C.Scale = Scale;
  C.RotorRadius = RotorRadius;
  C.BoreRadius = BoreRadius;
  C.OuterRadius = OuterRadius;

  const Single Rho1 = ToSingle(Extended(RotorRadius) / Scale);
  const Single Rho2 = ToSingle(Extended(BoreRadius) / Scale);
  const Single Rho3 = ToSingle(Extended(OuterRadius) / Scale);
  CheckFloatingPoint("InitFieldCoefficients (normalised radii)");

  const Extended Mu = Permeability;
  const Extended MuPlus2 = (Mu + 1) * (Mu + 1);
  const Extended MuMinus2 = (Mu - 1) * (Mu - 1);

  // Both windings share x, y and D of a slot; only the ratios differ. The radius quotients
  // are formed per slot: a zero bore or outer radius is a fault only when a slot is computed,
  // and a call without slots must leave no fault flag behind.
  struct TSlotGeometry {
    Extended X, Y, D;
  };
  auto Geometry = [&](int N) {
    TSlotGeometry G;
    G.X = ToSingle(IntPower(Extended(RotorRadius) / BoreRadius, 2 * N));
    G.Y = ToSingle(IntPower(Extended(BoreRadius) / OuterRadius, 2 * N));
    G.D = MuPlus2 - MuMinus2 * (G.X + G.Y - G.X * G.Y);
    return G;
  };

  for (int K = 1; K <= RotorHarmonics; ++K) {
    const int N = 2 * K - 1;
    const TSlotGeometry G = Geometry(N);
    const Extended X = G.X, Y = G.Y, D = G.D;
    Single Q[KindCount];
    Q[RotorDirect] =
        ToSingle((MuPlus2 - Y * MuMinus2 + X * (1 - Y) * (Mu * Mu - 1)) / (D * (Mu + 1)));
    Q[GapDirect] = ToSingle(X * (1 - Y) * (Mu - 1) / D);
    Q[IronDirect] = ToSingle(-2 * X * Y * Mu * (Mu - 1) / (D * (Mu + 1)));
    Q[GapInverse] = ToSingle((MuPlus2 - Y * MuMinus2) / (D * (Mu + 1)));
    Q[IronInverse] = ToSingle(2 * Mu * X / D);
    Q[OutsideInverse] = ToSingle(4 * Mu * X * Y / (D * (Mu + 1)));
    const Extended F = Mu0 * Mu * Scale * C.RotorDistribution[K] / N;
    const Extended P = IntPower(Rho1, N - 1);
    const TSlotTerms T = SlotTerms(Q, F, P, Rho1, Rho2, Rho3, N);
    CheckFloatingPoint("InitFieldCoefficients (rotor winding)");
    StoreSlot(C.RotorTerms, K, T);
  }
  ClearSlots(C.RotorTerms, RotorHarmonics + 1, C.Harmonics);

  for (int K = 1; K <= StatorHarmonics; ++K) {
    const int N = 2 * K - 1;
    const TSlotGeometry G = Geometry(N);
    const Extended X = G.X, Y = G.Y, D = G.D;
    const Extended A = (1 - Y) * Mu + (1 + Y);
    const Extended B = (1 + X) * Mu + (1 - X);
    Single Q[KindCount];
    Q[RotorDirect] = ToSingle(2 * (Mu * Mu) * A / (D * (Mu + 1)));
    Q[GapDirect] = ToSingle(Mu * A / D);
    Q[IronDirect] = ToSingle(-Y * Mu * (Mu - 1) * B / (D * (Mu + 1)));
    Q[GapInverse] = ToSingle(Mu * (Mu - 1) * A / (D * (Mu + 1)));
    Q[IronInverse] = ToSingle(Mu * B / D);
    Q[OutsideInverse] = ToSingle(2 * Y * Mu * B / (D * (Mu + 1)));
    const Extended F = Mu0 * Scale * C.StatorDistribution[K] / N;
    const Extended P = IntPower(Rho2, N - 1);
    const TSlotTerms T = SlotTerms(Q, F, P, Rho1, Rho2, Rho3, N);
    CheckFloatingPoint("InitFieldCoefficients (stator winding)");
    StoreSlot(C.StatorTerms, K, T);
  }
  ClearSlots(C.StatorTerms, StatorHarmonics + 1, C.Harmonics);
}

void ExciteField(TFieldSolution& S, const TFieldCoefficients& C, Single RotorCurrent,
                 Single RotorAngle, Single StatorCurrent, Single StatorAngle) {
  ClearFloatingPointFaults();
  S.StatorHarmonics = C.StatorHarmonics;
  S.RotorHarmonics = C.RotorHarmonics;
  S.Harmonics = C.Harmonics;
  S.Scale = C.Scale;

  Single RotorCos[MaxHarmonics], RotorSin[MaxHarmonics];
  Single StatorCos[MaxHarmonics], StatorSin[MaxHarmonics];
  auto Factors = [&S](int Count, Single Current, Single Angle, Single* Cos, Single* Sin) {
    for (int K = 1; K <= S.Harmonics; ++K) {
      if (K <= Count) {
        const Extended NAngle = Extended(2 * K - 1) * Angle;
        Cos[K - 1] = ToSingle(std::cos(NAngle) * Current);
        Sin[K - 1] = ToSingle(Current * std::sin(NAngle));
      } else {
        Cos[K - 1] = 0.0f;
        Sin[K - 1] = 0.0f;
      }
    }
  };
  Factors(C.RotorHarmonics, RotorCurrent, RotorAngle, RotorCos, RotorSin);
  CheckFloatingPoint("ExciteField (rotor factors)");
  Factors(C.StatorHarmonics, StatorCurrent, StatorAngle, StatorCos, StatorSin);
  CheckFloatingPoint("ExciteField (stator factors)");

  for (int K = 1; K <= S.Harmonics; ++K) {
    for (int Kind = 0; Kind < KindCount; ++Kind) {
      const Extended Rotor = C.RotorTerms[Kind][K];
      const Extended Stator = C.StatorTerms[Kind][K];
      S.CosTerms[Kind][K] = ToSingle(Rotor * RotorCos[K - 1] + Stator * StatorCos[K - 1]);
      S.SinTerms[Kind][K] = ToSingle(Rotor * RotorSin[K - 1] + Stator * StatorSin[K - 1]);
    }
    CheckFloatingPoint("ExciteField (weighted tables)");
  }

  S.RotorRadiusSq = ToSingle(Extended(C.RotorRadius) * C.RotorRadius);
  S.BoreRadiusSq = ToSingle(Extended(C.BoreRadius) * C.BoreRadius);
  S.OuterRadiusSq = ToSingle(Extended(C.OuterRadius) * C.OuterRadius);
  CheckFloatingPoint("ExciteField (squared radii)");
}

void SamplePowers(const TFieldSolution& S, Single X, Single Y, Single RSquared, TSamplePowers& P) {
  const Single U = ToSingle(Extended(X) / S.Scale);
  const Single V = ToSingle(Extended(Y) / S.Scale);
  const Single G = ToSingle(Extended(S.Scale) * S.Scale / RSquared);
  // Every fault here (a zero scale or distance, a power too large for a Single) leaves a
  // NaN or an infinity in the normalised values or in the last power, since a non-finite
  // value carries through the recurrence.
  RequireFinite(std::isfinite(U) && std::isfinite(V) && std::isfinite(G), "FieldPotential");
  P.Re[0] = U;
  P.Im[0] = V;
  P.G[0] = G;
  if (S.Harmonics > 1) {
    const Single B = ToSingle(2 * Extended(U) * V);
    const Single A = ToSingle(Extended(U) * U - Extended(V) * V);
    const Single Q = ToSingle(Extended(G) * G);
    for (int k = 1; k < S.Harmonics; ++k) {
      P.Im[k] = ToSingle(Extended(P.Im[k - 1]) * A + Extended(P.Re[k - 1]) * B);
      P.Re[k] = ToSingle(Extended(P.Re[k - 1]) * A - Extended(P.Im[k - 1]) * B);
      P.G[k] = ToSingle(Extended(P.G[k - 1]) * Q);
    }
    const int L = S.Harmonics - 1;
    RequireFinite(std::isfinite(A) && std::isfinite(B) && std::isfinite(Q) &&
                      std::isfinite(P.Re[L]) && std::isfinite(P.Im[L]) && std::isfinite(P.G[L]),
                  "FieldPotential");
  }
  // First match wins: a point on a boundary belongs to the region outside it.
  P.Region = RSquared < S.RotorRadiusSq   ? RegionRotor
             : RSquared < S.BoreRadiusSq  ? RegionGap
             : RSquared < S.OuterRadiusSq ? RegionIron
                                          : RegionOutside;
}

Single FieldPotential(const TFieldSolution& S, Single X, Single Y, Single RSquared) {
  TSamplePowers P;
  SamplePowers(S, X, Y, RSquared, P);
  const Single Sum = WeightedSum(S, P.Region, P.Re, P.Im, P.G);
  // A fault in the sum leaves an infinity or a NaN in it.
  RequireFinite(std::isfinite(Sum), "FieldPotential");
  return Sum;
}

namespace {

// The squared distance of a sample, from its exact coordinates, rounded to a Single.
Single SampleDistance(Extended X, Extended Y) {
  return ToSingle(X * X + Y * Y);
}

// The squared disc radius is a 32-bit integer product that wraps like the old integer
// arithmetic; it is compared with a sample's distance in extended precision, since a Single
// holds neither every square above 2^24 nor every wrapped value.
std::int32_t SquaredRadius(int Radius) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Radius) *
                                   static_cast<std::uint32_t>(Radius));
}

inline bool InsideDisc(std::int32_t RR, Single D) {
  return Extended(RR) > D;
}

std::int32_t Level(Single Potential, Single LineStep) {
  const Extended Q = Extended(Potential) / LineStep;
  if (!std::isfinite(Q)) {
    // Name the fault the division would have trapped: 0/0 and NaN are invalid, x/0 a
    // division by zero; an infinite potential from the prepared sums is their overflow.
    const int Fault = std::isnan(Q) ? FE_INVALID : LineStep == 0.0f ? FE_DIVBYZERO : FE_OVERFLOW;
    RaiseFloatingPointFault(Fault, "DrawFieldLines");
  }
  return Round(Q);
}

// Both passes, shared by the plain and the prepared raster: LevelAt(pass, i, j) gives the
// level of the sample at j + 0.5 on line i; every change of level marks the pixel and its
// mirror through the centre, since the potential is odd under that reflection.
template <typename TLevelAt>
void ScanPasses(TCanvas& Canvas, int CenterX, int CenterY, int Radius, TLevelAt&& LevelAt) {
  for (int Pass = 0; Pass < 2; ++Pass) {
    for (int I = 0; I <= Radius; ++I) {
      std::int32_t Lvl = 0; // the sample at -Radius - 0.5 always lies outside the disc
      for (int J = -Radius; J <= Radius; ++J) {
        const std::int32_t Previous = Lvl;
        Lvl = LevelAt(Pass, I, J);
        if (Lvl != Previous) {
          if (Pass == 0) {
            Canvas.SetPixel(CenterX + J, CenterY - I, clBlack);
            Canvas.SetPixel(CenterX - J, CenterY + I, clBlack);
          } else {
            Canvas.SetPixel(CenterX + I, CenterY - J, clBlack);
            Canvas.SetPixel(CenterX - I, CenterY + J, clBlack);
          }
        }
      }
    }
  }
}

// Sample coordinates of line I, position J: rows in pass 0, columns in pass 1.
inline void SamplePoint(int Pass, int I, int J, Extended& X, Extended& Y) {
  const Extended Along = Extended(J) + 0.5L;
  X = Pass == 0 ? Along : Extended(I);
  Y = Pass == 0 ? Extended(I) : Along;
}

} // namespace

void DrawFieldLines(TCanvas& Canvas, int CenterX, int CenterY, int Radius,
                    const TFieldCoefficients& Coefficients, Single RotorCurrent, Single RotorAngle,
                    Single StatorCurrent, Single StatorAngle, Single LineStep) {
  TFieldSolution Solution;
  ExciteField(Solution, Coefficients, RotorCurrent, RotorAngle, StatorCurrent, StatorAngle);
  const std::int32_t RR = SquaredRadius(Radius);
  ScanPasses(Canvas, CenterX, CenterY, Radius, [&](int Pass, int I, int J) -> std::int32_t {
    Extended X, Y;
    SamplePoint(Pass, I, J, X, Y);
    const Single D = SampleDistance(X, Y);
    if (!InsideDisc(RR, D))
      return 0;
    return Level(FieldPotential(Solution, Single(X), Single(Y), D), LineStep);
  });
}

TFieldRaster::TFieldRaster(const TFieldCoefficients& Coefficients, int Radius)
    : FRadius(Radius), FHarmonics(Coefficients.Harmonics), FScale(Coefficients.Scale),
      FRotorRadius(Coefficients.RotorRadius), FBoreRadius(Coefficients.BoreRadius),
      FOuterRadius(Coefficients.OuterRadius) {
  if (Radius < 0)
    return;
  // The powers depend on the scale, the squared radii and the harmonic count alone, formed
  // as the excitation forms them; the coefficient tables are left out, so that no value in
  // them can fault here.
  TFieldSolution Geometry;
  Geometry.StatorHarmonics = Coefficients.StatorHarmonics;
  Geometry.RotorHarmonics = Coefficients.RotorHarmonics;
  Geometry.Harmonics = Coefficients.Harmonics;
  Geometry.Scale = Coefficients.Scale;
  ClearFloatingPointFaults();
  Geometry.RotorRadiusSq = ToSingle(Extended(Coefficients.RotorRadius) * Coefficients.RotorRadius);
  Geometry.BoreRadiusSq = ToSingle(Extended(Coefficients.BoreRadius) * Coefficients.BoreRadius);
  Geometry.OuterRadiusSq = ToSingle(Extended(Coefficients.OuterRadius) * Coefficients.OuterRadius);
  CheckFloatingPoint("TFieldRaster (squared radii)");
  const std::int32_t RR = SquaredRadius(Radius);
  const int Span = 2 * Radius + 1;
  FSampleIndex.assign(std::size_t(2) * (Radius + 1) * Span, -1);
  // Sized once: growing a table of megabytes step by step costs more than filling it.
  std::size_t Inside = 0;
  for (int Pass = 0; Pass < 2; ++Pass)
    for (int I = 0; I <= Radius; ++I)
      for (int J = -Radius; J <= Radius; ++J) {
        Extended X, Y;
        SamplePoint(Pass, I, J, X, Y);
        Inside += InsideDisc(RR, SampleDistance(X, Y));
      }
  FRegion.reserve(Inside);
  FPowers.reserve(Inside * 3 * std::size_t(FHarmonics));
  for (int Pass = 0; Pass < 2; ++Pass)
    for (int I = 0; I <= Radius; ++I)
      for (int J = -Radius; J <= Radius; ++J) {
        Extended X, Y;
        SamplePoint(Pass, I, J, X, Y);
        const Single D = SampleDistance(X, Y);
        if (!InsideDisc(RR, D))
          continue;
        TSamplePowers P;
        SamplePowers(Geometry, Single(X), Single(Y), D, P);
        FSampleIndex[(std::size_t(Pass) * (Radius + 1) + I) * Span + (J + Radius)] =
            std::int32_t(FRegion.size());
        FRegion.push_back(P.Region);
        FPowers.insert(FPowers.end(), P.Re, P.Re + FHarmonics);
        FPowers.insert(FPowers.end(), P.Im, P.Im + FHarmonics);
        FPowers.insert(FPowers.end(), P.G, P.G + FHarmonics);
      }
}

void TFieldRaster::Draw(TCanvas& Canvas, int CenterX, int CenterY,
                        const TFieldCoefficients& Coefficients, Single RotorCurrent,
                        Single RotorAngle, Single StatorCurrent, Single StatorAngle,
                        Single LineStep) const {
  TFieldSolution Solution;
  ExciteField(Solution, Coefficients, RotorCurrent, RotorAngle, StatorCurrent, StatorAngle);
  // The prepared powers hold only for the geometry they were made from.
  if (Solution.Harmonics != FHarmonics || Coefficients.Scale != FScale ||
      Coefficients.RotorRadius != FRotorRadius || Coefficients.BoreRadius != FBoreRadius ||
      Coefficients.OuterRadius != FOuterRadius)
    throw std::invalid_argument("TFieldRaster: coefficients differ from those it was made for");
  const int Span = 2 * FRadius + 1;
  const int H = FHarmonics;
  ScanPasses(Canvas, CenterX, CenterY, FRadius, [&](int Pass, int I, int J) -> std::int32_t {
    const std::int32_t Index =
        FSampleIndex[(std::size_t(Pass) * (FRadius + 1) + I) * Span + (J + FRadius)];
    if (Index < 0)
      return 0;
    const Single* Powers = FPowers.data() + std::size_t(Index) * 3 * H;
    return Level(WeightedSum(Solution, FRegion[Index], Powers, Powers + H, Powers + 2 * H),
                 LineStep);
  });
}

void SetDemonstrationDistribution(TFieldCoefficients& C) {
  for (int K = 1; K <= DemoRotorHarmonics; ++K)
    C.RotorDistribution[K] = ToSingle(0.625L * std::sin(Extended(2 * K - 1) * Pi * 0.5L));
}

void InitDemonstrationCoefficients(TFieldCoefficients& C) {
  InitFieldCoefficients(C, DemoRotorHarmonics, 0, DemoScale, DemoRotorRadius, DemoBoreRadius,
                        DemoOuterRadius, DemoPermeability);
}

} // namespace vm
