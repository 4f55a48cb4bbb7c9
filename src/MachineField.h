// The analytic magnetostatic field of the two-pole machine: harmonic coefficients of the
// axial vector potential in four concentric regions, their excitation by current and angle,
// the potential at a point, and the raster of its contour lines (the field lines).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Maths.h"

namespace vm {

class TCanvas;

inline constexpr int MaxHarmonics = 20;

// A per-harmonic table. Slots count from 1: slot k holds the odd harmonic n = 2k - 1.
struct THarmonicTable {
  Single Slot[MaxHarmonics];
  Single& operator[](int K) { return Slot[K - 1]; }
  const Single& operator[](int K) const { return Slot[K - 1]; }
};

// Coefficient kinds in storage order: three of rho^-n, three of rho^n.
enum TCoefficientKind : int {
  GapInverse,
  IronInverse,
  OutsideInverse,
  RotorDirect,
  GapDirect,
  IronDirect,
  KindCount
};

using TKindTables = THarmonicTable[KindCount];

struct TFieldCoefficients {
  std::int32_t StatorHarmonics;
  std::int32_t RotorHarmonics;
  std::int32_t Harmonics;
  TKindTables RotorTerms;
  THarmonicTable StatorDistribution;
  TKindTables StatorTerms;
  THarmonicTable RotorDistribution;
  Single Scale;
  Single RotorRadius;
  Single BoreRadius;
  Single OuterRadius;
};

struct TFieldSolution {
  std::int32_t StatorHarmonics;
  std::int32_t RotorHarmonics;
  std::int32_t Harmonics;
  TKindTables CosTerms;
  TKindTables SinTerms;
  Single Scale;
  Single RotorRadiusSq;
  Single BoreRadiusSq;
  Single OuterRadiusSq;
};

// Fills the record with both windings' coefficients at unit current. Counts outside
// 0..MaxHarmonics are rejected with std::invalid_argument before anything is written.
void InitFieldCoefficients(TFieldCoefficients& Coefficients, int RotorHarmonics,
                           int StatorHarmonics, Single Scale, Single RotorRadius, Single BoreRadius,
                           Single OuterRadius, Single Permeability);

void ExciteField(TFieldSolution& Solution, const TFieldCoefficients& Coefficients,
                 Single RotorCurrent, Single RotorAngle, Single StatorCurrent, Single StatorAngle);

Single FieldPotential(const TFieldSolution& Solution, Single X, Single Y, Single RSquared);

// The potential in two stages. The first depends only on the point and on the geometry
// (scale, radii, harmonic count), not on the excitation: the region and the powers
// z^n = Re + i Im and rho^-2n = G. The second weighs them with one excitation.
enum TFieldRegion : std::uint8_t { RegionRotor, RegionGap, RegionIron, RegionOutside };

struct TSamplePowers {
  TFieldRegion Region;
  Single Re[MaxHarmonics];
  Single Im[MaxHarmonics];
  Single G[MaxHarmonics];
};

void SamplePowers(const TFieldSolution& Solution, Single X, Single Y, Single RSquared,
                  TSamplePowers& Powers);

// One harmonic's step of the weighted sum in each kind of region: the new sum, rounded to
// a Single. FieldPotential and the prepared raster both build their sums from these.
inline Single RotorStep(Single Sum, Single Cos, Single Sin, Single Re, Single Im) {
  return static_cast<Single>((Extended(Cos) * Im + Sum) - Extended(Sin) * Re);
}

inline Single ShellStep(Single Sum, Single CosInverse, Single CosDirect, Single SinInverse,
                        Single SinDirect, Single Re, Single Im, Single G) {
  return static_cast<Single>(((Extended(CosInverse) * G + CosDirect) * Im + Sum) -
                             (Extended(SinInverse) * G + SinDirect) * Re);
}

inline Single OutsideStep(Single Sum, Single Cos, Single Sin, Single Re, Single Im, Single G) {
  return static_cast<Single>((Extended(Cos) * Im - Extended(Sin) * Re) * G + Sum);
}

// The weighted sum over slots 1..Harmonics. Re, Im and G point at slot 1 of their tables.
inline Single WeightedSum(const TFieldSolution& S, TFieldRegion Region, const Single* Re,
                          const Single* Im, const Single* G) {
  const int H = S.Harmonics;
  Single Sum = 0.0f;
  switch (Region) {
  case RegionRotor: {
    const Single* C = S.CosTerms[RotorDirect].Slot;
    const Single* Sn = S.SinTerms[RotorDirect].Slot;
    for (int k = 0; k < H; ++k)
      Sum = RotorStep(Sum, C[k], Sn[k], Re[k], Im[k]);
    break;
  }
  case RegionGap:
  case RegionIron: {
    const bool Gap = Region == RegionGap;
    const Single* CI = S.CosTerms[Gap ? GapInverse : IronInverse].Slot;
    const Single* CD = S.CosTerms[Gap ? GapDirect : IronDirect].Slot;
    const Single* SI = S.SinTerms[Gap ? GapInverse : IronInverse].Slot;
    const Single* SD = S.SinTerms[Gap ? GapDirect : IronDirect].Slot;
    for (int k = 0; k < H; ++k)
      Sum = ShellStep(Sum, CI[k], CD[k], SI[k], SD[k], Re[k], Im[k], G[k]);
    break;
  }
  case RegionOutside: {
    const Single* C = S.CosTerms[OutsideInverse].Slot;
    const Single* Sn = S.SinTerms[OutsideInverse].Slot;
    for (int k = 0; k < H; ++k)
      Sum = OutsideStep(Sum, C[k], Sn[k], Re[k], Im[k], G[k]);
    break;
  }
  }
  return Sum;
}

void DrawFieldLines(TCanvas& Canvas, int CenterX, int CenterY, int Radius,
                    const TFieldCoefficients& Coefficients, Single RotorCurrent, Single RotorAngle,
                    Single StatorCurrent, Single StatorAngle, Single LineStep);

// The angle-independent half of DrawFieldLines, worked out once for a disc and reused
// for every excitation: the samples of both passes in scan order, with their powers.
class TFieldRaster {
public:
  // Threads: how many threads work out the powers.
  TFieldRaster(const TFieldCoefficients& Coefficients, int Radius, unsigned Threads = 1);

  // Draws exactly what DrawFieldLines draws for the same arguments. A geometry whose
  // powers fault (a zero scale, a power too large for a Single) raises when the raster is
  // made, not part-way through a frame.
  void Draw(TCanvas& Canvas, int CenterX, int CenterY, const TFieldCoefficients& Coefficients,
            Single RotorCurrent, Single RotorAngle, Single StatorCurrent, Single StatorAngle,
            Single LineStep) const;

  // A frame's sums and levels; one per thread, kept from frame to frame, saves the memory
  // system from handing out fresh pages for every frame.
  struct TWorkspace {
    std::vector<Single> Sum;
    std::vector<std::int32_t> Level;
  };
  void Draw(TCanvas& Canvas, int CenterX, int CenterY, const TFieldCoefficients& Coefficients,
            Single RotorCurrent, Single RotorAngle, Single StatorCurrent, Single StatorAngle,
            Single LineStep, TWorkspace& Workspace) const;

  int Radius() const { return FRadius; }

private:
  const Single* Powers(int Slot, int Part) const {
    return FPowers.get() + (std::size_t(Slot - 1) * 3 + std::size_t(Part)) * FSamples;
  }
  void Sums(const TFieldSolution& Solution, Single* Sum) const;
  bool Levels(const Single* Sum, Single LineStep, std::int32_t* Level) const;

  int FRadius;
  int FHarmonics;
  Single FScale, FRotorRadius, FBoreRadius, FOuterRadius;
  // Per pass, per line i (0..Radius), per sample j (-Radius..Radius): the sample's number,
  // or -1 when it lies outside the disc. Samples are numbered region by region, so that
  // each region's sums run as one plain loop.
  std::vector<std::int32_t> FSampleIndex;
  std::size_t FSamples = 0;
  std::size_t FRegionEnd[4] = {0, 0, 0, 0};
  // Per slot: Re, Im and G of every sample, each a table of FSamples values.
  // Left uninitialised when made: every entry is written once, by the thread that works
  // it out, so megabytes are not first cleared on one thread.
  std::unique_ptr<Single[]> FPowers;
};

// The demonstration machine, as the window builds it at start-up: first the rotor
// winding's distribution (+0.625 and -0.625 alternately over 7 slots), then the
// coefficients of 7 rotor and no stator harmonics for radii 80, 90 and 130 pixels.
inline constexpr int DemoRotorHarmonics = 7;
inline constexpr Single DemoScale = 10.0f;
inline constexpr Single DemoRotorRadius = 80.0f;
inline constexpr Single DemoBoreRadius = 90.0f;
inline constexpr Single DemoOuterRadius = 130.0f;
inline constexpr Single DemoPermeability = 10000.0f;
void SetDemonstrationDistribution(TFieldCoefficients& Coefficients);
void InitDemonstrationCoefficients(TFieldCoefficients& Coefficients);

} // namespace vm
