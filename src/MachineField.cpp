#include "MachineField.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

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

TFieldRaster::TFieldRaster(const TFieldCoefficients& Coefficients, int Radius, unsigned Threads)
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
  const std::size_t Positions = std::size_t(2) * (Radius + 1) * Span;

  // First the region of every position (4 for outside the disc), counted per region;
  // the same comparisons as the potential's, first match wins.
  std::vector<std::uint8_t> Region(Positions);
  std::size_t Count[5] = {0, 0, 0, 0, 0};
  std::size_t Position = 0;
  for (int Pass = 0; Pass < 2; ++Pass)
    for (int I = 0; I <= Radius; ++I)
      for (int J = -Radius; J <= Radius; ++J, ++Position) {
        Extended X, Y;
        SamplePoint(Pass, I, J, X, Y);
        const Single D = SampleDistance(X, Y);
        const std::uint8_t R = !InsideDisc(RR, D)           ? 4
                               : D < Geometry.RotorRadiusSq ? RegionRotor
                               : D < Geometry.BoreRadiusSq  ? RegionGap
                               : D < Geometry.OuterRadiusSq ? RegionIron
                                                            : RegionOutside;
        Region[Position] = R;
        ++Count[R];
      }
  std::size_t Next[4];
  for (int R = 0; R < 4; ++R) {
    Next[R] = R == 0 ? 0 : FRegionEnd[R - 1];
    FRegionEnd[R] = Next[R] + Count[R];
  }
  FSamples = FRegionEnd[3];

  // Then the sample numbers, region by region in scan order, and the powers, written
  // straight into their tables; the powers of separate stretches of positions are
  // independent and are worked out on the threads given.
  FSampleIndex.assign(Positions, -1);
  for (std::size_t P = 0; P < Positions; ++P)
    if (Region[P] != 4)
      FSampleIndex[P] = std::int32_t(Next[Region[P]]++);
  FPowers.reset(new Single[FSamples * 3 * std::size_t(FHarmonics)]);
  auto Work = [&](std::size_t First, std::size_t Last) {
    for (std::size_t P = First; P < Last; ++P) {
      if (FSampleIndex[P] < 0)
        continue;
      const int Pass = int(P / (std::size_t(Radius + 1) * Span));
      const int I = int(P / Span % std::size_t(Radius + 1));
      const int J = int(P % Span) - Radius;
      Extended X, Y;
      SamplePoint(Pass, I, J, X, Y);
      TSamplePowers Powers;
      SamplePowers(Geometry, Single(X), Single(Y), SampleDistance(X, Y), Powers);
      const std::size_t Sample = std::size_t(FSampleIndex[P]);
      for (int K = 0; K < FHarmonics; ++K) {
        FPowers[(std::size_t(K) * 3 + 0) * FSamples + Sample] = Powers.Re[K];
        FPowers[(std::size_t(K) * 3 + 1) * FSamples + Sample] = Powers.Im[K];
        FPowers[(std::size_t(K) * 3 + 2) * FSamples + Sample] = Powers.G[K];
      }
    }
  };
  const unsigned Parts = std::max(1u, Threads);
  std::vector<std::exception_ptr> Failure(Parts);
  std::vector<std::thread> Helpers;
  for (unsigned T = 0; T < Parts; ++T) {
    auto Part = [&, T] {
      try {
        Work(Positions * T / Parts, Positions * (T + 1) / Parts);
      } catch (...) {
        Failure[T] = std::current_exception();
      }
    };
    if (T + 1 < Parts)
      Helpers.emplace_back(Part);
    else
      Part();
  }
  for (std::thread& H : Helpers)
    H.join();
  for (const std::exception_ptr& F : Failure) // the fault first in scan order
    if (F)
      std::rethrow_exception(F);
}

void TFieldRaster::Sums(const TFieldSolution& S, Single* Sum) const {
  std::fill(Sum, Sum + FSamples, 0.0f);
  // Slot by slot over a block of samples: each sample's sum still runs through the slots in
  // order, and the samples of a block, independent of each other, keep the unit busy.
  constexpr std::size_t Block = 2048;
  for (int Region = RegionRotor; Region <= RegionOutside; ++Region) {
    const std::size_t First = Region == 0 ? 0 : FRegionEnd[Region - 1];
    const std::size_t Last = FRegionEnd[Region];
    for (std::size_t B = First; B < Last; B += Block) {
      const std::size_t E = std::min(Last, B + Block);
      for (int K = 1; K <= FHarmonics; ++K) {
        const Single* Re = Powers(K, 0);
        const Single* Im = Powers(K, 1);
        const Single* G = Powers(K, 2);
        switch (Region) {
        case RegionRotor: {
          const Single C = S.CosTerms[RotorDirect][K], Sn = S.SinTerms[RotorDirect][K];
          for (std::size_t I = B; I < E; ++I)
            Sum[I] = RotorStep(Sum[I], C, Sn, Re[I], Im[I]);
          break;
        }
        case RegionGap:
        case RegionIron: {
          const bool Gap = Region == RegionGap;
          const Single CI = S.CosTerms[Gap ? GapInverse : IronInverse][K];
          const Single CD = S.CosTerms[Gap ? GapDirect : IronDirect][K];
          const Single SI = S.SinTerms[Gap ? GapInverse : IronInverse][K];
          const Single SD = S.SinTerms[Gap ? GapDirect : IronDirect][K];
          for (std::size_t I = B; I < E; ++I)
            Sum[I] = ShellStep(Sum[I], CI, CD, SI, SD, Re[I], Im[I], G[I]);
          break;
        }
        default: {
          const Single C = S.CosTerms[OutsideInverse][K], Sn = S.SinTerms[OutsideInverse][K];
          for (std::size_t I = B; I < E; ++I)
            Sum[I] = OutsideStep(Sum[I], C, Sn, Re[I], Im[I], G[I]);
          break;
        }
        }
      }
    }
  }
}

bool TFieldRaster::Levels(const Single* Sum, Single LineStep, std::int32_t* Level) const {
  // The level is Round(Sum / LineStep) of the extended quotient. A double quotient lies
  // within 2^-51 of it, relatively; unless it comes within 1e-5 of a half, both round to
  // the same integer. About one sample a frame comes that close: it takes the extended
  // division itself, and a fault there is left to the caller's scan in order.
  const double Inverse = 1.0 / double(LineStep);
  if (!std::isfinite(Inverse))
    return false;
  auto Exact = [&](std::size_t I) {
    if (!std::isfinite(Sum[I]))
      return false;
    try {
      Level[I] = vm::Level(Sum[I], LineStep);
    } catch (const EFloatingPointError&) {
      return false;
    }
    return true;
  };
  const double Magic = 0x1.8p52; // adding and taking it away rounds a double to an integer
  // Two samples at a time in whole SSE2 registers: a scalar float-to-double conversion
  // would tie every sample to the one before it through the register's upper half.
  const __m128d InverseV = _mm_set1_pd(Inverse), MagicV = _mm_set1_pd(Magic);
  const __m128d AbsMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  const __m128d Margin = _mm_set1_pd(0.49999), Limit = _mm_set1_pd(2147483000.0);
  std::size_t I = 0;
  for (; I + 2 <= FSamples; I += 2) {
    const __m128 Two = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(Sum + I)));
    const __m128d Q = _mm_mul_pd(_mm_cvtps_pd(Two), InverseV);
    const __m128d R = _mm_sub_pd(_mm_add_pd(Q, MagicV), MagicV);
    const __m128d Clear = _mm_and_pd(_mm_cmplt_pd(_mm_and_pd(_mm_sub_pd(Q, R), AbsMask), Margin),
                                     _mm_cmplt_pd(_mm_and_pd(R, AbsMask), Limit));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Level + I), _mm_cvttpd_epi32(_mm_and_pd(R, Clear)));
    const int Mask = _mm_movemask_pd(Clear);
    if (Mask != 3 && (!((Mask & 1) || Exact(I)) || !((Mask & 2) || Exact(I + 1))))
      return false;
  }
  for (; I < FSamples; ++I) {
    const double Q = double(Sum[I]) * Inverse;
    const double R = (Q + Magic) - Magic;
    if (std::fabs(Q - R) < 0.49999 && std::fabs(R) < 2147483000.0)
      Level[I] = std::int32_t(R);
    else if (!Exact(I))
      return false;
  }
  return true;
}

void TFieldRaster::Draw(TCanvas& Canvas, int CenterX, int CenterY,
                        const TFieldCoefficients& Coefficients, Single RotorCurrent,
                        Single RotorAngle, Single StatorCurrent, Single StatorAngle,
                        Single LineStep) const {
  TWorkspace Workspace;
  Draw(Canvas, CenterX, CenterY, Coefficients, RotorCurrent, RotorAngle, StatorCurrent, StatorAngle,
       LineStep, Workspace);
}

void TFieldRaster::Draw(TCanvas& Canvas, int CenterX, int CenterY,
                        const TFieldCoefficients& Coefficients, Single RotorCurrent,
                        Single RotorAngle, Single StatorCurrent, Single StatorAngle,
                        Single LineStep, TWorkspace& Workspace) const {
  TFieldSolution Solution;
  ExciteField(Solution, Coefficients, RotorCurrent, RotorAngle, StatorCurrent, StatorAngle);
  // The prepared powers hold only for the geometry they were made from.
  if (Solution.Harmonics != FHarmonics || Coefficients.Scale != FScale ||
      Coefficients.RotorRadius != FRotorRadius || Coefficients.BoreRadius != FBoreRadius ||
      Coefficients.OuterRadius != FOuterRadius)
    throw std::invalid_argument("TFieldRaster: coefficients differ from those it was made for");
  const int Span = 2 * FRadius + 1;
  const int H = FHarmonics;
  std::vector<Single>& Sum = Workspace.Sum;
  std::vector<std::int32_t>& Level = Workspace.Level;
  Sum.resize(FSamples);
  Level.resize(FSamples);
  Sums(Solution, Sum.data());
  if (!Levels(Sum.data(), LineStep, Level.data())) {
    // A fault: sample by sample in scan order, as DrawFieldLines goes, so that the same
    // fault is raised after the same pixels.
    Single Re[MaxHarmonics], Im[MaxHarmonics], G[MaxHarmonics];
    ScanPasses(Canvas, CenterX, CenterY, FRadius, [&](int Pass, int I, int J) -> std::int32_t {
      const std::int32_t Index =
          FSampleIndex[(std::size_t(Pass) * (FRadius + 1) + I) * Span + (J + FRadius)];
      if (Index < 0)
        return 0;
      TFieldRegion Region = RegionOutside;
      for (int R = RegionIron; R >= RegionRotor; --R)
        if (std::size_t(Index) < FRegionEnd[R])
          Region = TFieldRegion(R);
      for (int K = 1; K <= H; ++K) {
        Re[K - 1] = Powers(K, 0)[Index];
        Im[K - 1] = Powers(K, 1)[Index];
        G[K - 1] = Powers(K, 2)[Index];
      }
      const Single Potential = WeightedSum(Solution, Region, Re, Im, G);
      RequireFinite(std::isfinite(Potential), "FieldPotential");
      return vm::Level(Potential, LineStep);
    });
    return;
  }
  ScanPasses(Canvas, CenterX, CenterY, FRadius, [&](int Pass, int I, int J) -> std::int32_t {
    const std::int32_t Index =
        FSampleIndex[(std::size_t(Pass) * (FRadius + 1) + I) * Span + (J + FRadius)];
    return Index < 0 ? 0 : Level[std::size_t(Index)];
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
