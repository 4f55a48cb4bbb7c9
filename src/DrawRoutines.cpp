#include "DrawRoutines.h"

#include <cmath>

namespace vm {

namespace {

// The angle between the shaft and each barb: a Single, so that A + s carries its rounding.
constexpr Single BarbAngle = 2.9f;

// A label piece's font: the face if one is given, then the style from the flags. With
// neither flag the style is left as it is.
void ApplyPieceFont(TCanvas& Canvas, const std::string& Name, bool Bold, bool Italic) {
  if (!Name.empty())
    Canvas.Font.Name = Name;
  if (Bold)
    Canvas.Font.Style = fsBold;
  if (Italic)
    Canvas.Font.Style = fsItalic;
  if (Bold && Italic)
    Canvas.Font.Style = fsBold | fsItalic;
}

void FinishPiece(TCanvas& Canvas, const std::string& SavedName) {
  Canvas.Font.Style = fsPlain;
  Canvas.Font.Name = SavedName;
}

// Round(Value * Fraction) with the product formed in extended precision.
int RoundedPart(int Value, Extended Fraction) {
  return Round(static_cast<Extended>(Value) * Fraction);
}

} // namespace

namespace {

// The cosines and sines of a circle's angles k * (1/N) * 2 * pi, k = 0..N. They are the
// same for every circle of N segments, and the animation draws seven conductor circles a
// step: worked out once, on first use, and only read after that.
template <std::size_t Segments> struct TCircleAngles {
  static const TCircleAngles& Table() {
    static const TCircleAngles Angles;
    return Angles;
  }
  Extended Cos[Segments + 1];
  Extended Sin[Segments + 1];
  TCircleAngles() {
    const Extended Step = 1.0L / static_cast<Extended>(Segments);
    for (std::size_t K = 0; K <= Segments; ++K) {
      const Extended Theta = static_cast<Extended>(K) * Step * 2 * Pi;
      Cos[K] = std::cos(Theta);
      Sin[K] = std::sin(Theta);
    }
  }
};

template <std::size_t Segments>
void ScaleCircle(const TCircleAngles<Segments>& A, Single X, Single Y, Extended Radius,
                 TPoint* Points) {
  for (std::size_t K = 0; K <= Segments; ++K)
    Points[K] = {Round(Radius * A.Cos[K] + X), Round(Radius * A.Sin[K] + Y)};
}

} // namespace

void CirclePoints(Single X, Single Y, Extended Radius, std::size_t Segments, TPoint* Points) {
  if (Segments == ConductorSegments)
    ScaleCircle(TCircleAngles<ConductorSegments>::Table(), X, Y, Radius, Points);
  else if (Segments == SectionSegments)
    ScaleCircle(TCircleAngles<SectionSegments>::Table(), X, Y, Radius, Points);
  else
    for (std::size_t K = 0; K <= Segments; ++K) {
      const Extended Theta =
          static_cast<Extended>(K) * (1.0L / static_cast<Extended>(Segments)) * 2 * Pi;
      Points[K] = {Round(Radius * std::cos(Theta) + X), Round(Radius * std::sin(Theta) + Y)};
    }
}

TConductorCircle ConductorCircle(Single X, Single Y, Extended Radius) {
  TConductorCircle Points;
  CirclePoints(X, Y, Radius, ConductorSegments, Points.data());
  return Points;
}

TSectionCircle SectionCircle(Single X, Single Y, Extended Radius) {
  TSectionCircle Points;
  CirclePoints(X, Y, Radius, SectionSegments, Points.data());
  return Points;
}

std::array<TPoint, 4> CrossBars(Single X, Single Y, Single Radius) {
  const Extended D = Radius / std::sqrt(2.0L);
  return {{{Round(X - D), Round(Y - D)},
           {Round(X + D), Round(Y + D)},
           {Round(X + D), Round(Y - D)},
           {Round(X - D), Round(Y + D)}}};
}

TCrossSectionPoints CrossSectionPoints(Single DiscRadius, Single RingInnerRadius,
                                       Single RingOuterRadius, Single X, Single Y) {
  TCrossSectionPoints P;
  const TCircleAngles<SectionSegments>& Angles = TCircleAngles<SectionSegments>::Table();
  ScaleCircle(Angles, X, Y, RingInnerRadius, P.Ring.data());
  ScaleCircle(Angles, X, Y, RingOuterRadius, P.Ring.data() + SectionSegments + 1);
  ScaleCircle(Angles, X, Y, DiscRadius, P.Disc.data());
  return P;
}

TArrowHead ArrowHead(Single X1, Single Y1, Single X2, Single Y2, Single HeadLength) {
  const Extended DX = static_cast<Extended>(X2) - X1;
  const Extended DY = static_cast<Extended>(Y2) - Y1;
  const Single Length = ToSingle(std::sqrt(DX * DX + DY * DY));
  // Also keeps a zero-length shaft from dividing by zero.
  if (std::fabs(HeadLength) >= Length)
    return {false, {}};

  // The direction, clockwise on screen from +x. The quotient can stray past 1 by rounding
  // for coordinates that are not whole numbers.
  Extended Sine = DY / static_cast<Extended>(Length);
  if (Sine > 1)
    Sine = 1;
  else if (Sine < -1)
    Sine = -1;
  Single A = ToSingle(std::asin(Sine));
  if (X2 < X1)
    A = ToSingle(Pi - A);

  const Extended H = std::fabs(static_cast<Extended>(HeadLength));
  const Extended Up = static_cast<Extended>(A) + BarbAngle;
  const Extended Down = static_cast<Extended>(A) - BarbAngle;
  return {true,
          {{{Round(X2), Round(Y2)},
            {Round(X2 + H * std::cos(Up)), Round(Y2 + H * std::sin(Up))},
            {Round(X2 + H * std::cos(Down)), Round(Y2 + H * std::sin(Down))}}}};
}

int IndexFontHeight(int Height, Single IndexScale) {
  if (IndexScale < 0)
    IndexScale = 0;
  if (IndexScale > 1)
    IndexScale = 1;
  return Round(static_cast<Extended>(Height) * IndexScale);
}

TIndexedTextPlacement IndexedTextPlacement(bool RightAlign, int X, int Y, int Height,
                                           Single IndexScale, bool Italic, bool HasSubscript,
                                           bool SubscriptItalic, bool HasSuperscript,
                                           bool SuperscriptItalic,
                                           const TIndexedTextWidths& Widths) {
  TIndexedTextPlacement P{};
  P.IndexHeight = IndexFontHeight(Height, IndexScale);
  const int Half = Div(P.IndexHeight, 2);

  int Left = X;
  if (RightAlign) {
    // Only the subscript's width is reduced, and only for an italic main text, whose
    // overhang it tucks under; the drawing shifts below differ from this on purpose.
    int SubW = 0;
    if (HasSubscript)
      SubW = Widths.Subscript - (Italic ? RoundedPart(Height, 0.25L) : 0);
    const int SupW = HasSuperscript ? Widths.Superscript : 0;
    Left = SubW > SupW ? X - (Widths.Text + SubW) : X - (Widths.Text + SupW);
  }
  // A superscript pushes the main text down, so the label's top stays at Y.
  const int BaseY = HasSuperscript ? Y + Half : Y;
  P.Text = {Left, BaseY};

  const int After = Left + Widths.Text;
  P.Superscript = {After - (SuperscriptItalic ? RoundedPart(P.IndexHeight, 0.125L) : 0),
                   BaseY - Half};

  int Shift = 0;
  if (Italic && SubscriptItalic)
    Shift = RoundedPart(Height + P.IndexHeight, 0.25L);
  else if (Italic)
    Shift = RoundedPart(Height, 0.25L);
  else if (SubscriptItalic)
    Shift = RoundedPart(P.IndexHeight, 0.125L);
  P.Subscript = {After - Shift, BaseY + Half};
  return P;
}

void DrawCrossSection(TCanvas& Canvas, TColor RingColor, TColor DiscColor, Single DiscRadius,
                      Single RingInnerRadius, Single RingOuterRadius, Single X, Single Y) {
  const TCrossSectionPoints P =
      CrossSectionPoints(DiscRadius, RingInnerRadius, RingOuterRadius, X, Y);

  const TColor SavedBrush = Canvas.Brush.Color;
  const TColor SavedPen = Canvas.Pen.Color;
  // One even-odd polygon: the hole stays as it was, the two seam edges vanish in the ring.
  Canvas.Brush.Color = RingColor;
  Canvas.Pen.Color = RingColor;
  Canvas.Polygon(P.Ring.data(), P.Ring.size());
  Canvas.Brush.Color = DiscColor;
  Canvas.Pen.Color = DiscColor;
  Canvas.Polygon(P.Disc.data(), P.Disc.size());
  Canvas.Brush.Color = SavedBrush;
  Canvas.Pen.Color = SavedPen;
}

void DrawCrossConductor(TCanvas& Canvas, TColor Color, Single X, Single Y, Single Radius) {
  const TConductorCircle Outline = ConductorCircle(X, Y, Radius);
  const std::array<TPoint, 4> Bars = CrossBars(X, Y, Radius);

  const TColor SavedBrush = Canvas.Brush.Color;
  const TColor SavedPen = Canvas.Pen.Color;
  Canvas.Brush.Color = Color;
  Canvas.Pen.Color = Color;
  Canvas.Polyline(Outline.data(), Outline.size());
  Canvas.MoveTo(Bars[0].X, Bars[0].Y);
  Canvas.LineTo(Bars[1].X, Bars[1].Y);
  Canvas.MoveTo(Bars[2].X, Bars[2].Y);
  Canvas.LineTo(Bars[3].X, Bars[3].Y);
  Canvas.Brush.Color = SavedBrush;
  Canvas.Pen.Color = SavedPen;
}

void DrawDotConductor(TCanvas& Canvas, TColor Color, Single X, Single Y, Single Radius) {
  // The dot's radius is the extended product 0.3 * Radius, taken before the cosine.
  const TCircleAngles<ConductorSegments>& Angles = TCircleAngles<ConductorSegments>::Table();
  TConductorCircle Dot, Outline;
  ScaleCircle(Angles, X, Y, 0.3L * Radius, Dot.data());
  ScaleCircle(Angles, X, Y, Radius, Outline.data());

  const TColor SavedBrush = Canvas.Brush.Color;
  const TColor SavedPen = Canvas.Pen.Color;
  Canvas.Brush.Color = Color;
  Canvas.Pen.Color = Color;
  Canvas.Polyline(Outline.data(), Outline.size());
  Canvas.Polygon(Dot.data(), Dot.size());
  Canvas.Brush.Color = SavedBrush;
  Canvas.Pen.Color = SavedPen;
}

void DrawArrow(TCanvas& Canvas, int PenWidth, TColor Color, Single X1, Single Y1, Single X2,
               Single Y2, Single HeadLength) {
  const TArrowHead Head = ArrowHead(X1, Y1, X2, Y2, HeadLength);

  const int SavedWidth = Canvas.Pen.Width;
  const TColor SavedPen = Canvas.Pen.Color;
  const TColor SavedBrush = Canvas.Brush.Color;
  Canvas.Pen.Width = PenWidth;
  Canvas.Pen.Color = Color;
  Canvas.Brush.Color = Color;
  Canvas.MoveTo(Round(X1), Round(Y1));
  Canvas.LineTo(Round(X2), Round(Y2));
  if (Head.Drawn)
    Canvas.Polygon(Head.Points.data(), Head.Points.size());
  Canvas.Pen.Width = SavedWidth;
  Canvas.Pen.Color = SavedPen;
  Canvas.Brush.Color = SavedBrush;
}

void DrawIndexedText(TCanvas& Canvas, bool RightAlign, int X, int Y, TColor Color,
                     const std::string& Text, const std::string& FontName, bool Italic, bool Bold,
                     int Height, Single IndexScale, const std::string& Subscript,
                     const std::string& SubscriptFontName, bool SubscriptItalic, bool SubscriptBold,
                     const std::string& Superscript, const std::string& SuperscriptFontName,
                     bool SuperscriptItalic, bool SuperscriptBold) {
  // The font is restored only on a normal return; the face copy is released on every path.
  const std::string SavedName = Canvas.Font.Name;
  const int SavedHeight = Canvas.Font.Height;
  const TColor SavedColor = Canvas.Font.Color;
  Canvas.Font.Height = Height;
  Canvas.Font.Color = Color;
  const int IndexHeight = IndexFontHeight(Height, IndexScale);
  const bool HasSubscript = !Subscript.empty();
  const bool HasSuperscript = !Superscript.empty();

  // Measured in the order main text, subscript, superscript.
  TIndexedTextWidths Widths{0, 0, 0};
  ApplyPieceFont(Canvas, FontName, Bold, Italic);
  Widths.Text = Canvas.TextWidth(Text);
  FinishPiece(Canvas, SavedName);
  if (RightAlign) {
    if (HasSubscript) {
      Canvas.Font.Height = IndexHeight;
      ApplyPieceFont(Canvas, SubscriptFontName, SubscriptBold, SubscriptItalic);
      Widths.Subscript = Canvas.TextWidth(Subscript);
      FinishPiece(Canvas, SavedName);
    }
    if (HasSuperscript) {
      Canvas.Font.Height = IndexHeight;
      ApplyPieceFont(Canvas, SuperscriptFontName, SuperscriptBold, SuperscriptItalic);
      Widths.Superscript = Canvas.TextWidth(Superscript);
      FinishPiece(Canvas, SavedName);
    }
  }

  const TIndexedTextPlacement P =
      IndexedTextPlacement(RightAlign, X, Y, Height, IndexScale, Italic, HasSubscript,
                           SubscriptItalic, HasSuperscript, SuperscriptItalic, Widths);

  // Drawn in the order main text, superscript, subscript.
  Canvas.Font.Height = Height;
  ApplyPieceFont(Canvas, FontName, Bold, Italic);
  Canvas.TextOut(P.Text.X, P.Text.Y, Text);
  FinishPiece(Canvas, SavedName);
  if (HasSuperscript) {
    Canvas.Font.Height = IndexHeight;
    ApplyPieceFont(Canvas, SuperscriptFontName, SuperscriptBold, SuperscriptItalic);
    Canvas.TextOut(P.Superscript.X, P.Superscript.Y, Superscript);
    FinishPiece(Canvas, SavedName);
  }
  if (HasSubscript) {
    Canvas.Font.Height = IndexHeight;
    ApplyPieceFont(Canvas, SubscriptFontName, SubscriptBold, SubscriptItalic);
    Canvas.TextOut(P.Subscript.X, P.Subscript.Y, Subscript);
    FinishPiece(Canvas, SavedName);
  }

  Canvas.Font.Height = SavedHeight;
  Canvas.Font.Color = SavedColor;
}

} // namespace vm
