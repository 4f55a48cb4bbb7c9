// Stateless routines that draw the machine's shapes on any canvas: the cross-section,
// the two conductor symbols, arrows with a filled head, and labels with indices. Each
// keeps the canvas's pen, brush or font values that it changes and restores them.
#pragma once

#include <string>

#include "platform/Graphics.h"
#include "platform/Maths.h"

namespace vm {

void DrawCrossSection(TCanvas& Canvas, TColor RingColor, TColor DiscColor, Single DiscRadius,
                      Single RingInnerRadius, Single RingOuterRadius, Single X, Single Y);
void DrawCrossConductor(TCanvas& Canvas, TColor Color, Single X, Single Y, Single Radius);
void DrawDotConductor(TCanvas& Canvas, TColor Color, Single X, Single Y, Single Radius);

void DrawArrow(TCanvas& Canvas, int PenWidth, TColor Color, Single X1, Single Y1, Single X2,
               Single Y2, Single HeadLength);

void DrawIndexedText(TCanvas& Canvas, bool RightAlign, int X, int Y, TColor Color,
                     const std::string& Text, const std::string& FontName, bool Italic, bool Bold,
                     int Height, Single IndexScale, const std::string& Subscript,
                     const std::string& SubscriptFontName, bool SubscriptItalic,
                     bool SubscriptBold, const std::string& Superscript,
                     const std::string& SuperscriptFontName, bool SuperscriptItalic,
                     bool SuperscriptBold);

} // namespace vm
