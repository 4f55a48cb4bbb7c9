// The small stand-in for the old class library's graphics: colours, pens, brushes, fonts,
// bitmaps and the canvas that every drawing routine takes. Qt stays behind this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class QImage;

namespace vm {

// 0x00BBGGRR, as the canvas takes it.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindowText = clBlack; // the window-text colour of our palette

struct TPoint {
  int X;
  int Y;
  friend bool operator==(const TPoint& A, const TPoint& B) { return A.X == B.X && A.Y == B.Y; }
  friend bool operator!=(const TPoint& A, const TPoint& B) { return !(A == B); }
};

enum TCopyMode { SRCCOPY, SRCAND };

using TFontStyles = unsigned;
inline constexpr TFontStyles fsPlain = 0, fsBold = 1, fsItalic = 2;

struct TPen {
  TColor Color = clBlack;
  int Width = 1; // 0 is the thinnest line, as 1
};

struct TBrush {
  TColor Color = clWhite;
};

struct TFont {
  // A positive height is the text cell's height in pixels, a negative one the character
  // height, 0 the default size.
  std::string Name = "MS Sans Serif";
  int Height = -11;
  TColor Color = clWindowText;
  TFontStyles Style = fsPlain;
};

// What a text in the face "Symbol" shows: the classic symbol encoding's Greek letter for
// each Latin letter, other characters as they are.
std::u16string SymbolFaceText(const std::string& Text);

class TBitmap;

class TCanvas {
public:
  TPen Pen;
  TBrush Brush;
  TFont Font;
  TCopyMode CopyMode = SRCCOPY;

  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  void MoveTo(int X, int Y) { FPenPos = {X, Y}; }
  void LineTo(int X, int Y);
  // Open: the last point is not joined to the first.
  void Polyline(const TPoint* Points, std::size_t Count);
  // Filled with the brush under the even-odd rule and outlined with the pen, closed.
  void Polygon(const TPoint* Points, std::size_t Count);
  template <std::size_t N> void Polyline(const TPoint (&Points)[N]) { Polyline(Points, N); }
  template <std::size_t N> void Polygon(const TPoint (&Points)[N]) { Polygon(Points, N); }

  // The single-pixel write; a pixel outside the bitmap is dropped.
  void SetPixel(int X, int Y, TColor Color);
  TColor Pixel(int X, int Y) const;

  // The text cell is painted with the brush colour behind the text.
  void TextOut(int X, int Y, const std::string& Text);
  int TextWidth(const std::string& Text) const;

  // Draws a bitmap with its top left at (X, Y) under CopyMode. A monochrome bitmap's
  // white pixels take this canvas's brush colour and its black pixels its font colour.
  void Draw(int X, int Y, const TBitmap& Source);

  TPoint PenPos() const { return FPenPos; }

private:
  friend class TBitmap;
  explicit TCanvas(TBitmap& Owner) : FOwner(Owner) {}
  TBitmap& FOwner;
  TPoint FPenPos{0, 0};
};

// A bitmap owned by its creator; new area is white, also after it is made monochrome.
class TBitmap {
public:
  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetWidth(int Value) { Resize(Value, FHeight); }
  void SetHeight(int Value) { Resize(FWidth, Value); }
  bool Monochrome() const { return FMonochrome; }
  void SetMonochrome(bool Value);
  // Palettes play no part here; kept so that callers read as they mean.
  void SetIgnorePalette(bool) {}

  TCanvas& Canvas() { return FCanvas; }
  const TCanvas& Canvas() const { return FCanvas; }

  // For the platform's own views and exporters: a monochrome bitmap is Format_Mono with
  // index 0 white and index 1 black, a colour one Format_RGB32.
  const QImage& Image() const {
    if (FBlank)
      MakePixels();
    return *FImage;
  }
  QImage& Image() {
    if (FBlank)
      MakePixels();
    return *FImage;
  }

private:
  friend class TCanvas;
  void Resize(int NewWidth, int NewHeight);
  void MakePixels() const;
  // A bitmap that is still all white has no pixels yet: they are made white on first use,
  // so that sizing a bitmap and making it monochrome cost nothing.
  std::unique_ptr<QImage> FImage;
  mutable bool FBlank = true;
  int FWidth = 0;
  int FHeight = 0;
  bool FMonochrome = false;
  TCanvas FCanvas;
};

} // namespace vm
