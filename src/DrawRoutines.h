// Stateless routines that draw the machine's shapes on any canvas: the cross-section,
// the two conductor symbols, arrows with a filled head, and labels with indices. Each
// keeps the canvas's pen, brush or font values that it changes and restores them.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/Graphics.h"
#include "platform/Maths.h"

namespace vm {

// The point lists behind the routines, as pure functions so that they can be checked
// without a canvas. Coordinates come in as Singles; all arithmetic is extended.

inline constexpr std::size_t ConductorSegments = 24;
inline constexpr std::size_t SectionSegments = 72;

using TConductorCircle = std::array<TPoint, ConductorSegments + 1>;
using TSectionCircle = std::array<TPoint, SectionSegments + 1>;

// Points k = 0 .. Segments of a circle: (Round(R cos t + X), Round(R sin t + Y)) with
// t = k * (1/Segments) * 2 * pi. Point 0 is the rightmost; they run clockwise on screen
// and the last one repeats the first. Writes Segments + 1 points.
void CirclePoints(Single X, Single Y, Extended Radius, std::size_t Segments, TPoint* Points);
TConductorCircle ConductorCircle(Single X, Single Y, Extended Radius);
TSectionCircle SectionCircle(Single X, Single Y, Extended Radius);

// The X of the cross conductor, the circle's two diagonals: upper left to lower right,
// then upper right to lower left, as {from, to, from, to}.
std::array<TPoint, 4> CrossBars(Single X, Single Y, Single Radius);

// The ring is the inner circle followed by the outer one, both from angle 0, for one
// even-odd polygon; the disc is the rotor.
struct TCrossSectionPoints {
  std::array<TPoint, 2 * (SectionSegments + 1)> Ring;
  TSectionCircle Disc;
};
TCrossSectionPoints CrossSectionPoints(Single DiscRadius, Single RingInnerRadius,
                                       Single RingOuterRadius, Single X, Single Y);

// The head of an arrow from (X1, Y1) to (X2, Y2): the tip, then the barbs at A + s and
// A - s. Only drawn when |HeadLength| is strictly less than the shaft's length.
struct TArrowHead {
  bool Drawn;
  std::array<TPoint, 3> Points;
};
TArrowHead ArrowHead(Single X1, Single Y1, Single X2, Single Y2, Single HeadLength);

// Font height of both indices of a label: Round(Height * IndexScale), scale clamped to [0, 1].
int IndexFontHeight(int Height, Single IndexScale);

// The measured widths a label's layout needs. The index widths are only measured (and only
// used) when the label is right-aligned; pass 0 otherwise.
struct TIndexedTextWidths {
  int Text;
  int Subscript;
  int Superscript;
};

// Where each piece's text cell goes (top left corners).
struct TIndexedTextPlacement {
  int IndexHeight;
  TPoint Text;
  TPoint Subscript;   // meaningful only with a subscript
  TPoint Superscript; // meaningful only with a superscript
};
TIndexedTextPlacement IndexedTextPlacement(bool RightAlign, int X, int Y, int Height,
                                           Single IndexScale, bool Italic, bool HasSubscript,
                                           bool SubscriptItalic, bool HasSuperscript,
                                           bool SuperscriptItalic,
                                           const TIndexedTextWidths& Widths);

void DrawCrossSection(TCanvas& Canvas, TColor RingColor, TColor DiscColor, Single DiscRadius,
                      Single RingInnerRadius, Single RingOuterRadius, Single X, Single Y);
void DrawCrossConductor(TCanvas& Canvas, TColor Color, Single X, Single Y, Single Radius);
void DrawDotConductor(TCanvas& Canvas, TColor Color, Single X, Single Y, Single Radius);

void DrawArrow(TCanvas& Canvas, int PenWidth, TColor Color, Single X1, Single Y1, Single X2,
               Single Y2, Single HeadLength);

void DrawIndexedText(TCanvas& Canvas, bool RightAlign, int X, int Y, TColor Color,
                     const std::string& Text, const std::string& FontName, bool Italic, bool Bold,
                     int Height, Single IndexScale, const std::string& Subscript,
                     const std::string& SubscriptFontName, bool SubscriptItalic, bool SubscriptBold,
                     const std::string& Superscript, const std::string& SuperscriptFontName,
                     bool SuperscriptItalic, bool SuperscriptBold);

} // namespace vm
