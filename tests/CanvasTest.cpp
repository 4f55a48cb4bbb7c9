// The canvas as the drawing routines and the views use it: even-odd polygons, open
// polylines, font heights and faces, two-colour text, and bitmaps drawn with AND.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <string>
#include <vector>

#include "BitmapCompare.h"
#include "platform/Graphics.h"

namespace vm {
namespace {

constexpr TColor Background = 0x00A06020;

void Fill(TBitmap& B, TColor C) {
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X)
      B.Canvas().SetPixel(X, Y, C);
}

void MakeBitmap(TBitmap& B, int Width, int Height, TColor C = clWhite) {
  B.SetWidth(Width);
  B.SetHeight(Height);
  if (C != clWhite)
    Fill(B, C);
}

// Rows covered by pixels of colour C, or {-1, -1} when there are none.
std::pair<int, int> RowsOf(const TBitmap& B, TColor C) {
  int Top = -1, Bottom = -1;
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X)
      if (B.Canvas().Pixel(X, Y) == C) {
        if (Top < 0)
          Top = Y;
        Bottom = Y;
      }
  return {Top, Bottom};
}

// A ring as one polygon: inner circle from angle 0, then outer circle from angle 0.
std::vector<TPoint> RingPolygon(int CX, int CY, int Inner, int Outer) {
  std::vector<TPoint> P;
  for (int R : {Inner, Outer})
    for (int K = 0; K <= 72; ++K) {
      const long double T = K * (2 * 3.14159265358979323846L / 72);
      P.push_back({int(std::lround(CX + R * std::cos(T))), int(std::lround(CY + R * std::sin(T)))});
    }
  return P;
}

TEST(Canvas, RingPolygonFillsBetweenCirclesAndLeavesHoleAndSeamClean) {
  TBitmap B;
  MakeBitmap(B, 300, 300, Background);
  TCanvas& C = B.Canvas();
  C.Pen.Color = clSilver;
  C.Brush.Color = clSilver;
  const std::vector<TPoint> Ring = RingPolygon(150, 150, 90, 130);
  ASSERT_EQ(Ring.size(), 146u);
  C.Polygon(Ring.data(), Ring.size());

  for (int Y = 0; Y < 300; ++Y)
    for (int X = 0; X < 300; ++X) {
      const double R = std::hypot(X - 150.0, Y - 150.0);
      const TColor P = C.Pixel(X, Y);
      if (R < 88.5) {
        ASSERT_EQ(P, Background) << "hole touched at " << X << "," << Y;
      } else if (R > 91.5 && R < 128.5) {
        ASSERT_EQ(P, clSilver) << "ring not filled at " << X << "," << Y;
      } else if (R > 131.5) {
        ASSERT_EQ(P, Background) << "outside touched at " << X << "," << Y;
      }
    }
}

TEST(Canvas, RingSeamInAnotherPenColourStaysOnTheSeam) {
  // With a pen unlike the brush, the outline shows where it runs: on the two circles and
  // along the radial seam at angle 0, nowhere across the hole.
  TBitmap B;
  MakeBitmap(B, 300, 300, Background);
  TCanvas& C = B.Canvas();
  C.Pen.Color = clRed;
  C.Brush.Color = clSilver;
  const std::vector<TPoint> Ring = RingPolygon(150, 150, 90, 130);
  C.Polygon(Ring.data(), Ring.size());
  for (int X = 241; X < 280; ++X)
    EXPECT_EQ(C.Pixel(X, 150), clRed) << X;
  for (int X = 0; X < 239; ++X)
    if (X < 20 || X > 61) {
      EXPECT_NE(C.Pixel(X, 150), clRed) << X;
    }
  EXPECT_EQ(C.Pixel(150, 150), Background);
  EXPECT_EQ(C.Pixel(230, 150), Background);
}

TEST(Canvas, PolylineLeavesLastPointUnjoined) {
  TBitmap B;
  MakeBitmap(B, 40, 40);
  TCanvas& C = B.Canvas();
  const TPoint Open[3] = {{5, 5}, {30, 5}, {30, 30}};
  C.Polyline(Open);
  EXPECT_EQ(C.Pixel(17, 5), clBlack);
  EXPECT_EQ(C.Pixel(30, 17), clBlack);
  EXPECT_EQ(C.Pixel(17, 17), clWhite) << "the closing diagonal is not drawn";
  EXPECT_EQ(C.Pixel(25, 20), clWhite) << "a polyline fills nothing";
}

TEST(Canvas, PolygonSelfOverlapIsLeftOpenUnderEvenOdd) {
  // A pentagram: its centre pentagon is wound twice and stays unfilled.
  TBitmap B;
  MakeBitmap(B, 200, 200);
  TCanvas& C = B.Canvas();
  C.Brush.Color = clBlue;
  TPoint Star[5];
  for (int K = 0; K < 5; ++K) {
    const double T = -M_PI / 2 + K * 4 * M_PI / 5;
    Star[K] = {int(std::lround(100 + 90 * std::cos(T))), int(std::lround(100 + 90 * std::sin(T)))};
  }
  C.Polygon(Star);
  EXPECT_EQ(C.Pixel(100, 100), clWhite);
  EXPECT_EQ(C.Pixel(100, 30), clBlue); // in the top spike
}

TEST(Canvas, PositiveFontHeightIsTheCellHeight) {
  for (const char* Face : {"MS Sans Serif", "Symbol"})
    for (const TFontStyles Style : {fsPlain, fsBold, fsItalic, fsBold | fsItalic})
      for (const int Height : {8, 11, 12, 19, 22, 23, 24, 26, 30}) {
        TBitmap B;
        MakeBitmap(B, 120, 60);
        TCanvas& C = B.Canvas();
        C.Brush.Color = clSilver;
        C.Font.Name = Face;
        C.Font.Style = Style;
        C.Font.Height = Height;
        C.TextOut(10, 7, "Bag");
        const auto Rows = RowsOf(B, clSilver);
        EXPECT_EQ(Rows.first, 7) << Face << " " << Style << " " << Height;
        EXPECT_EQ(Rows.second - Rows.first + 1, Height) << Face << " " << Style << " " << Height;
      }
}

TEST(Canvas, NegativeFontHeightIsTheCharacterHeight) {
  // The cell adds the internal leading to the character height, so it is taller.
  for (const int Height : {11, 24}) {
    TBitmap B;
    MakeBitmap(B, 120, 60);
    TCanvas& C = B.Canvas();
    C.Brush.Color = clSilver;
    C.Font.Height = -Height;
    C.TextOut(0, 0, "BBBBBBBB");
    const int Negative = C.TextWidth("BBBBBBBB");
    const auto Rows = RowsOf(B, clSilver);
    EXPECT_GT(Rows.second - Rows.first + 1, Height);
    C.Font.Height = Height;
    EXPECT_GT(Negative, C.TextWidth("BBBBBBBB"));
  }
}

TEST(Canvas, ZeroFontHeightIsTheDefaultSize) {
  TBitmap B;
  MakeBitmap(B, 10, 10);
  TCanvas& C = B.Canvas();
  const int Default = C.TextWidth("Velmorant");
  EXPECT_GT(Default, 0);
  C.Font.Height = 40;
  ASSERT_NE(C.TextWidth("Velmorant"), Default);
  C.Font.Height = 0;
  EXPECT_EQ(C.TextWidth("Velmorant"), Default);
}

// TextOut with the given face and text, in black on a silver cell.
void DrawText(TBitmap& B, const std::string& Face, const std::string& Text, TFontStyles Style) {
  MakeBitmap(B, 80, 40);
  TCanvas& C = B.Canvas();
  C.Brush.Color = clSilver;
  C.Font.Name = Face;
  C.Font.Height = 24;
  C.Font.Style = Style;
  C.TextOut(4, 4, Text);
}

TEST(Canvas, OldSansFaceIsDejaVuSans) {
  for (const TFontStyles Style : {fsPlain, fsBold | fsItalic}) {
    TBitmap Old, DejaVu;
    DrawText(Old, "MS Sans Serif", "Bag", Style);
    DrawText(DejaVu, "DejaVu Sans", "Bag", Style);
    EXPECT_TRUE(SamePixels(Old, DejaVu)) << Style;
  }
}

TEST(Canvas, SymbolFaceDrawsGreekLetters) {
  for (const TFontStyles Style : {fsPlain, fsBold | fsItalic}) {
    TBitmap Symbol, Greek, Latin;
    DrawText(Symbol, "Symbol", "ab", Style);
    DrawText(Greek, "DejaVu Sans", "\u03B1\u03B2", Style);
    DrawText(Latin, "DejaVu Sans", "ab", Style);
    EXPECT_TRUE(SamePixels(Symbol, Greek)) << Style;
    EXPECT_FALSE(SamePixels(Greek, Latin)) << "the Greek glyphs are there";
    EXPECT_EQ(Symbol.Canvas().TextWidth("ab"), Greek.Canvas().TextWidth("\u03B1\u03B2"));
  }
}

TEST(Canvas, SymbolEncodingCoversTheGreekAlphabet) {
  const std::u16string Lower = u"\u03B1\u03B2\u03C7\u03B4\u03B5\u03C6\u03B3\u03B7\u03B9\u03D5"
                               u"\u03BA\u03BB\u03BC\u03BD\u03BF\u03C0\u03B8\u03C1\u03C3\u03C4"
                               u"\u03C5\u03D6\u03C9\u03BE\u03C8\u03B6";
  const std::u16string Upper = u"\u0391\u0392\u03A7\u0394\u0395\u03A6\u0393\u0397\u0399\u03D1"
                               u"\u039A\u039B\u039C\u039D\u039F\u03A0\u0398\u03A1\u03A3\u03A4"
                               u"\u03A5\u03C2\u03A9\u039E\u03A8\u0396";
  EXPECT_EQ(SymbolFaceText("abcdefghijklmnopqrstuvwxyz"), Lower);
  EXPECT_EQ(SymbolFaceText("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), Upper);
  EXPECT_EQ(SymbolFaceText("1 +."), u"1 +.");
}

TEST(Canvas, TextIsTwoColoured) {
  for (const TFontStyles Style : {fsPlain, fsBold, fsItalic, fsBold | fsItalic}) {
    TBitmap B;
    DrawText(B, "Symbol", "aBs", Style);
    int Ink = 0;
    for (int Y = 0; Y < B.Height(); ++Y)
      for (int X = 0; X < B.Width(); ++X) {
        const TColor P = B.Canvas().Pixel(X, Y);
        ASSERT_TRUE(P == clBlack || P == clSilver || P == clWhite) << std::hex << P;
        Ink += P == clBlack;
      }
    EXPECT_GT(Ink, 20);
  }
}

TEST(Canvas, TextCellIsPaintedInBrushColourOverTheMeasuredWidth) {
  TBitmap B;
  MakeBitmap(B, 100, 40);
  TCanvas& C = B.Canvas();
  C.Brush.Color = clSilver;
  C.Font.Height = 24;
  C.TextOut(10, 5, "B");
  const int W = C.TextWidth("B");
  EXPECT_EQ(C.Pixel(10, 5), clSilver);
  EXPECT_EQ(C.Pixel(10 + W - 1, 5 + 23), clSilver);
  EXPECT_EQ(C.Pixel(10 + W, 5), clWhite);
  EXPECT_EQ(C.Pixel(9, 5), clWhite);
  EXPECT_EQ(C.Pixel(10, 5 + 24), clWhite);
}

// An index set after an italic letter, pulled back into its slant as the labels do,
// must not paint over the letter: italic text is measured with its shear's overhang.
TEST(Canvas, ItalicTextIsMeasuredWithItsOverhang) {
  TBitmap B;
  MakeBitmap(B, 100, 40);
  TCanvas& C = B.Canvas();
  C.Font.Height = 24;
  const int Upright = C.TextWidth("B");
  C.Font.Style = fsItalic;
  EXPECT_EQ(C.TextWidth("B"), Upright + 24 / 4);
  C.Font.Color = clRed;
  C.TextOut(10, 5, "B");
  int Right = -1; // the letter's last red column
  for (int X = 0; X < B.Width(); ++X)
    for (int Y = 0; Y < B.Height(); ++Y)
      if (C.Pixel(X, Y) == clRed)
        Right = X;
  ASSERT_GT(Right, 10);
  EXPECT_LT(Right, 10 + C.TextWidth("B") - 3);
  C.Font.Style = fsPlain;
  EXPECT_EQ(C.TextWidth(""), 0);
}

// A colour picture whose every pixel differs, and a mono frame with black pixels on both
// sides of byte boundaries, whole black and white bytes and a width that is no multiple of 8.
void MakePicture(TBitmap& B) {
  MakeBitmap(B, 45, 23);
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X)
      B.Canvas().SetPixel(X, Y, TColor(0x00F0F0F0 | (X * 5) | ((Y * 9) << 8) | ((X + Y) << 16)));
}

bool FrameBlack(int X, int Y) {
  if (Y == 3)
    return X >= 8 && X < 16; // a whole byte
  return (X * 7 + Y * 3) % 5 == 0 || X == 7 || X == 8 || X == 36;
}

void MakeFrame(TBitmap& F) {
  F.SetMonochrome(true);
  MakeBitmap(F, 37, 19);
  for (int Y = 0; Y < F.Height(); ++Y)
    for (int X = 0; X < F.Width(); ++X)
      if (FrameBlack(X, Y))
        F.Canvas().SetPixel(X, Y, clBlack);
}

TEST(Canvas, NewMonochromeBitmapIsWhite) {
  TBitmap F;
  F.SetMonochrome(true);
  MakeBitmap(F, 13, 5);
  EXPECT_TRUE(F.Monochrome());
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 13; ++X)
      ASSERT_EQ(F.Canvas().Pixel(X, Y), clWhite);
}

TEST(Canvas, MonochromeAndBlackensExactlyTheFramesBlackPixels) {
  struct TCase {
    int X, Y;
  };
  // At the origin as the views draw it, and shifted so that the frame is clipped on
  // each side and starts in the middle of a byte.
  for (const TCase Case : {TCase{0, 0}, TCase{3, 2}, TCase{-5, -3}, TCase{12, 7}}) {
    TBitmap Picture, Before, Frame;
    MakePicture(Picture);
    MakePicture(Before);
    MakeFrame(Frame);
    TCanvas& C = Picture.Canvas();
    C.CopyMode = SRCAND;
    C.Draw(Case.X, Case.Y, Frame);
    for (int Y = 0; Y < Picture.Height(); ++Y)
      for (int X = 0; X < Picture.Width(); ++X) {
        const int FX = X - Case.X, FY = Y - Case.Y;
        const bool Inside = FX >= 0 && FY >= 0 && FX < Frame.Width() && FY < Frame.Height();
        const TColor Expected =
            Inside && FrameBlack(FX, FY) ? clBlack : Before.Canvas().Pixel(X, Y);
        ASSERT_EQ(C.Pixel(X, Y), Expected) << Case.X << "," << Case.Y << " at " << X << "," << Y;
      }
  }
}

TEST(Canvas, MonochromeTakesBrushAndFontColours) {
  // White pixels take the brush colour and black ones the font colour, under AND and COPY.
  const TColor Paper = 0x00F0C0A0, Ink = 0x00304050;
  for (const TCopyMode Mode : {SRCAND, SRCCOPY}) {
    TBitmap Picture, Before, Frame;
    MakePicture(Picture);
    MakePicture(Before);
    MakeFrame(Frame);
    TCanvas& C = Picture.Canvas();
    C.Brush.Color = Paper;
    C.Font.Color = Ink;
    C.CopyMode = Mode;
    C.Draw(2, 1, Frame);
    for (int Y = 0; Y < Picture.Height(); ++Y)
      for (int X = 0; X < Picture.Width(); ++X) {
        const int FX = X - 2, FY = Y - 1;
        const TColor Old = Before.Canvas().Pixel(X, Y);
        TColor Expected = Old;
        if (FX >= 0 && FY >= 0 && FX < Frame.Width() && FY < Frame.Height()) {
          const TColor Source = FrameBlack(FX, FY) ? Ink : Paper;
          Expected = Mode == SRCAND ? (Old & Source) : Source;
        }
        ASSERT_EQ(C.Pixel(X, Y), Expected) << Mode << " at " << X << "," << Y;
      }
  }
}

TEST(Canvas, ColourBitmapCopiesAndAnds) {
  for (const TCopyMode Mode : {SRCCOPY, SRCAND}) {
    TBitmap Picture, Source;
    MakeBitmap(Picture, 20, 10, 0x00C0F00F);
    MakePicture(Source);
    TCanvas& C = Picture.Canvas();
    C.CopyMode = Mode;
    C.Draw(-3, 2, Source);
    EXPECT_EQ(C.Pixel(0, 0), TColor(0x00C0F00F));
    const TColor S = Source.Canvas().Pixel(5, 3);
    EXPECT_EQ(C.Pixel(2, 5), Mode == SRCCOPY ? S : (S & 0x00C0F00F)) << Mode;
  }
}

// Each step starts by covering a new picture whole with its background: the copy must be
// the background's pixels, stay apart from it, and a new bitmap read before any drawing
// must be white in either format.
TEST(Canvas, NewBitmapCoveredWholeIsAnIndependentCopy) {
  TBitmap Background, Scratch;
  MakePicture(Background);
  Scratch.SetHeight(Background.Height());
  Scratch.SetWidth(Background.Width());
  Scratch.Canvas().CopyMode = SRCCOPY;
  Scratch.Canvas().Draw(0, 0, Background);
  EXPECT_TRUE(SamePixels(Scratch, Background));
  const TColor Before = Background.Canvas().Pixel(4, 4);
  Scratch.Canvas().SetPixel(4, 4, clRed);
  EXPECT_EQ(Background.Canvas().Pixel(4, 4), Before);
  EXPECT_EQ(Scratch.Canvas().Pixel(4, 4), clRed);

  for (const bool Mono : {false, true}) {
    TBitmap Fresh;
    Fresh.SetHeight(5);
    Fresh.SetWidth(9);
    Fresh.SetMonochrome(Mono);
    ASSERT_EQ(Fresh.Image().size(), QSize(9, 5));
    for (int Y = 0; Y < 5; ++Y)
      for (int X = 0; X < 9; ++X)
        ASSERT_EQ(Fresh.Canvas().Pixel(X, Y), clWhite) << Mono;
  }
}

} // namespace
} // namespace vm
