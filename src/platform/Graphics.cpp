#include "platform/Graphics.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QString>

#include <algorithm>
#include <vector>

namespace vm {

namespace {

QRgb ToRgb(TColor C) {
  return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}
TColor FromRgb(QRgb C) {
  return TColor(qRed(C)) | (TColor(qGreen(C)) << 8) | (TColor(qBlue(C)) << 16);
}

constexpr uint MonoWhite = 0, MonoBlack = 1;

// A colour written to a monochrome bitmap becomes the nearer of black and white.
uint MonoIndex(TColor C) {
  return qGray(ToRgb(C)) >= 128 ? MonoWhite : MonoBlack;
}

QImage MakeImage(int Width, int Height, bool Monochrome) {
  if (Width <= 0 || Height <= 0)
    return QImage();
  QImage Image(Width, Height, Monochrome ? QImage::Format_Mono : QImage::Format_RGB32);
  if (Monochrome) {
    Image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    Image.fill(MonoWhite);
  } else {
    Image.fill(ToRgb(clWhite));
  }
  return Image;
}

// The classic symbol encoding puts the Greek alphabet on the Latin letters.
constexpr char16_t SymbolLower[26] = {
    u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3',
    u'\u03B7', u'\u03B9', u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD',
    u'\u03BF', u'\u03C0', u'\u03B8', u'\u03C1', u'\u03C3', u'\u03C4', u'\u03C5',
    u'\u03D6', u'\u03C9', u'\u03BE', u'\u03C8', u'\u03B6'};
constexpr char16_t SymbolUpper[26] = {
    u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393',
    u'\u0397', u'\u0399', u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D',
    u'\u039F', u'\u03A0', u'\u0398', u'\u03A1', u'\u03A3', u'\u03A4', u'\u03A5',
    u'\u03C2', u'\u03A9', u'\u039E', u'\u03A8', u'\u0396'};

// Face names compare as the old platform compared them, without regard to case.
bool SameFace(const std::string& Name, const char* Face) {
  return QString::fromStdString(Name).compare(QLatin1String(Face), Qt::CaseInsensitive) == 0;
}

bool IsSymbolFace(const std::string& Name) {
  return SameFace(Name, "Symbol");
}

QString DisplayText(const TFont& Font, const std::string& Text) {
  return IsSymbolFace(Font.Name) ? QString::fromStdU16String(SymbolFaceText(Text))
                                 : QString::fromUtf8(Text.c_str());
}

constexpr int DefaultCharacterHeight = 11;

// The old faces, and the Symbol face's Greek, go to a scalable sans font that has Greek
// glyphs; any other face is left to fontconfig.
QFont ToQFont(const TFont& Font) {
  const bool Mapped =
      Font.Name.empty() || SameFace(Font.Name, "MS Sans Serif") || IsSymbolFace(Font.Name);
  QFont Q(Mapped ? QStringLiteral("DejaVu Sans") : QString::fromStdString(Font.Name));
  Q.setStyleStrategy(QFont::NoAntialias);
  Q.setBold(Font.Style & fsBold);
  Q.setItalic(Font.Style & fsItalic);
  if (Font.Height < 0) {
    Q.setPixelSize(-Font.Height);
  } else if (Font.Height == 0) {
    Q.setPixelSize(DefaultCharacterHeight);
  } else {
    // A positive height is the whole cell: the largest pixel size whose whole-pixel ascent
    // and descent fit in it. Scaling the em alone overshoots by a row at some sizes.
    auto Cell = [&Q](int Size) {
      QFont Probe = Q;
      Probe.setPixelSize(Size);
      const QFontMetrics M(Probe);
      return M.ascent() + M.descent();
    };
    QFont Probe = Q;
    Probe.setPixelSize(1000);
    const QFontMetricsF M(Probe);
    int Size = qMax(1, qRound(Font.Height * 1000.0 / (M.ascent() + M.descent())));
    while (Size > 1 && Cell(Size) > Font.Height)
      --Size;
    while (Cell(Size + 1) <= Font.Height)
      ++Size;
    Q.setPixelSize(Size);
  }
  return Q;
}

// A painter with antialiasing off and the canvas's pen and brush.
class TPainter {
public:
  TPainter(QImage& Image, const TCanvas& Canvas, bool WithBrush) : FPainter(&Image) {
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    QPen Pen(QColor(ToRgb(Canvas.Pen.Color)));
    Pen.setWidth(Canvas.Pen.Width);
    FPainter.setPen(Pen);
    if (WithBrush)
      FPainter.setBrush(QColor(ToRgb(Canvas.Brush.Color)));
    else
      FPainter.setBrush(Qt::NoBrush);
  }
  QPainter* operator->() { return &FPainter; }

private:
  QPainter FPainter;
};

QPolygon ToPolygon(const TPoint* Points, std::size_t Count) {
  QPolygon P(static_cast<int>(Count));
  for (std::size_t I = 0; I < Count; ++I)
    P.setPoint(int(I), Points[I].X, Points[I].Y);
  return P;
}

} // namespace

void TCanvas::LineTo(int X, int Y) {
  QImage& Image = FOwner.Image();
  if (!Image.isNull()) {
    TPainter P(Image, *this, false);
    P->drawLine(FPenPos.X, FPenPos.Y, X, Y);
  }
  FPenPos = {X, Y};
}

void TCanvas::Polyline(const TPoint* Points, std::size_t Count) {
  QImage& Image = FOwner.Image();
  if (Image.isNull() || Count == 0)
    return;
  TPainter P(Image, *this, false);
  P->drawPolyline(ToPolygon(Points, Count));
}

void TCanvas::Polygon(const TPoint* Points, std::size_t Count) {
  QImage& Image = FOwner.Image();
  if (Image.isNull() || Count == 0)
    return;
  TPainter P(Image, *this, true);
  P->drawPolygon(ToPolygon(Points, Count), Qt::OddEvenFill);
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  // The field lines are written here pixel by pixel: the sizes are the bitmap's own.
  if (X < 0 || Y < 0 || X >= FOwner.Width() || Y >= FOwner.Height())
    return;
  QImage& Image = FOwner.Image();
  if (FOwner.Monochrome()) {
    uchar* Line = Image.scanLine(Y);
    const uchar Bit = uchar(0x80u >> (X & 7));
    if (MonoIndex(Color) == MonoBlack)
      Line[X >> 3] |= Bit;
    else
      Line[X >> 3] &= uchar(~Bit);
  } else {
    reinterpret_cast<QRgb*>(Image.scanLine(Y))[X] = ToRgb(Color);
  }
}

TColor TCanvas::Pixel(int X, int Y) const {
  const QImage& Image = FOwner.Image();
  if (X < 0 || Y < 0 || X >= Image.width() || Y >= Image.height())
    return clWhite;
  if (FOwner.Monochrome())
    return (Image.constScanLine(Y)[X >> 3] & (0x80u >> (X & 7))) ? clBlack : clWhite;
  return FromRgb(reinterpret_cast<const QRgb*>(Image.constScanLine(Y))[X]);
}

namespace {

// The width of a text cell. Slanted text carries the overhang of its shear, a quarter of
// the cell height, as synthesized italics did: the label layout's italic shifts (an eighth
// and a quarter of a height) pull the next piece back into that overhang, not into the
// glyphs, so an index set after an italic letter no longer paints over its top.
int CellWidth(const QFont& Font, const QFontMetrics& M, const QString& Text) {
  const int Advance = M.horizontalAdvance(Text);
  if (!Font.italic() || Text.isEmpty())
    return Advance;
  return Advance + (M.ascent() + M.descent()) / 4;
}

} // namespace

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  QImage& Image = FOwner.Image();
  if (Image.isNull())
    return;
  const QFont QF = ToQFont(Font);
  const QFontMetrics M(QF);
  const QString S = DisplayText(Font, Text);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing, false);
  P.setRenderHint(QPainter::TextAntialiasing, false);
  // A positive height is the cell's height exactly, even where the glyphs come out a row
  // shorter.
  const int CellHeight = Font.Height > 0 ? Font.Height : M.ascent() + M.descent();
  const int Width = CellWidth(QF, M, S);
  P.fillRect(X, Y, Width, CellHeight, QColor(ToRgb(Brush.Color)));
  P.setFont(QF);
  P.setPen(QColor(ToRgb(Font.Color)));
  P.drawText(X, Y + M.ascent(), S);
  FPenPos = {X + Width, Y};
}

int TCanvas::TextWidth(const std::string& Text) const {
  const QFont QF = ToQFont(Font);
  return CellWidth(QF, QFontMetrics(QF), DisplayText(Font, Text));
}

void TCanvas::Draw(int X, int Y, const TBitmap& Source) {
  if (FOwner.FBlank && !Source.Monochrome() && !FOwner.Monochrome() && CopyMode == SRCCOPY &&
      X == 0 && Y == 0 && Source.Width() == FOwner.Width() && Source.Height() == FOwner.Height()) {
    // A new picture covered whole by another, as each step starts: its own copy at once,
    // without first making it white.
    *FOwner.FImage = Source.Image().copy();
    FOwner.FBlank = false;
    return;
  }
  QImage& Dest = FOwner.Image();
  const QImage& Src = Source.Image();
  const int X0 = qMax(0, X), Y0 = qMax(0, Y);
  const int X1 = qMin(Dest.width(), X + Src.width());
  const int Y1 = qMin(Dest.height(), Y + Src.height());
  if (X0 >= X1 || Y0 >= Y1)
    return;
  const bool And = CopyMode == SRCAND;
  const QRgb White = ToRgb(Brush.Color), Black = ToRgb(Font.Color);

  if (Source.Monochrome() && !FOwner.Monochrome()) {
    const int End = X1 - X;
    if (And && White == ToRgb(clWhite)) {
      // The animation's overlay, once per step: under AND with a white brush only the
      // frame's black pixels change the picture, so visit just their bits.
      for (int Row = Y0; Row < Y1; ++Row) {
        const uchar* S = Src.constScanLine(Row - Y);
        QRgb* D = reinterpret_cast<QRgb*>(Dest.scanLine(Row)) + X;
        for (int Byte = (X0 - X) >> 3; Byte << 3 < End; ++Byte) {
          uint Bits = S[Byte];
          while (Bits != 0) {
            const int Bit = __builtin_clz(Bits) - 24; // bit 7 is the byte's first pixel
            Bits &= ~(0x80u >> Bit);
            const int SX = (Byte << 3) + Bit;
            if (SX >= X0 - X && SX < End)
              D[SX] &= Black;
          }
        }
      }
      return;
    }
    for (int Row = Y0; Row < Y1; ++Row) {
      const uchar* S = Src.constScanLine(Row - Y);
      QRgb* D = reinterpret_cast<QRgb*>(Dest.scanLine(Row));
      for (int SX = X0 - X; SX < End; ++SX) {
        const QRgb C = (S[SX >> 3] & (0x80u >> (SX & 7))) ? Black : White;
        QRgb& P = D[SX + X];
        P = And ? (P & C) : C;
      }
    }
    return;
  }
  if (!Source.Monochrome() && !FOwner.Monochrome() && And) {
    for (int Row = Y0; Row < Y1; ++Row) {
      const QRgb* S = reinterpret_cast<const QRgb*>(Src.constScanLine(Row - Y)) + (X0 - X);
      QRgb* D = reinterpret_cast<QRgb*>(Dest.scanLine(Row)) + X0;
      for (int I = 0; I < X1 - X0; ++I)
        D[I] &= S[I];
    }
    return;
  }
  if (!Source.Monochrome() && !FOwner.Monochrome() && !And) {
    for (int Row = Y0; Row < Y1; ++Row)
      std::copy_n(reinterpret_cast<const QRgb*>(Src.constScanLine(Row - Y)) + (X0 - X), X1 - X0,
                  reinterpret_cast<QRgb*>(Dest.scanLine(Row)) + X0);
    return;
  }
  // The general case, pixel by pixel through colour values.
  for (int Row = Y0; Row < Y1; ++Row)
    for (int Col = X0; Col < X1; ++Col) {
      TColor S = Source.Canvas().Pixel(Col - X, Row - Y);
      if (Source.Monochrome())
        S = S == clBlack ? FromRgb(Black) : FromRgb(White);
      SetPixel(Col, Row, And ? (Pixel(Col, Row) & S) : S);
    }
}

std::u16string SymbolFaceText(const std::string& Text) {
  std::u16string Out;
  Out.reserve(Text.size());
  for (const char Ch : Text) {
    if (Ch >= 'a' && Ch <= 'z')
      Out += SymbolLower[Ch - 'a'];
    else if (Ch >= 'A' && Ch <= 'Z')
      Out += SymbolUpper[Ch - 'A'];
    else
      Out += char16_t(static_cast<unsigned char>(Ch));
  }
  return Out;
}

TBitmap::TBitmap() : FImage(std::make_unique<QImage>()), FCanvas(*this) {}
TBitmap::~TBitmap() = default;

void TBitmap::MakePixels() const {
  *FImage = MakeImage(FWidth, FHeight, FMonochrome);
  FBlank = false;
}

void TBitmap::Resize(int NewWidth, int NewHeight) {
  if (NewWidth == FWidth && NewHeight == FHeight)
    return;
  if (FBlank) {
    FWidth = NewWidth;
    FHeight = NewHeight;
    return;
  }
  // The old content stays where the sizes overlap and the new area is white. The sizes
  // are kept apart from the image, so that a side set while the other is still 0 holds.
  QImage Next = MakeImage(NewWidth, NewHeight, FMonochrome);
  if (!Next.isNull() && !FImage->isNull()) {
    const int W = qMin(NewWidth, FWidth), H = qMin(NewHeight, FHeight);
    QPainter P(&Next);
    P.setCompositionMode(QPainter::CompositionMode_Source);
    P.drawImage(0, 0, *FImage, 0, 0, W, H);
  }
  *FImage = std::move(Next);
  FWidth = NewWidth;
  FHeight = NewHeight;
}

void TBitmap::SetMonochrome(bool Value) {
  if (Value == FMonochrome)
    return;
  FMonochrome = Value;
  if (FBlank || FImage->isNull())
    return;
  // Colours go to the nearer of black and white, and back as pure black and white.
  // The new image starts white, so white pixels, the most by far, need nothing.
  QImage Next = MakeImage(FWidth, FHeight, Value);
  const QRgb White = ToRgb(clWhite);
  for (int Row = 0; Row < FHeight; ++Row) {
    const uchar* Src = FImage->constScanLine(Row);
    uchar* Dst = Next.scanLine(Row);
    for (int Col = 0; Col < FWidth; ++Col) {
      if (Value) {
        const QRgb Pixel = reinterpret_cast<const QRgb*>(Src)[Col];
        if (Pixel != White && MonoIndex(FromRgb(Pixel)) == MonoBlack)
          Dst[Col >> 3] |= uchar(0x80u >> (Col & 7));
      } else if (Src[Col >> 3] & (0x80u >> (Col & 7))) {
        reinterpret_cast<QRgb*>(Dst)[Col] = ToRgb(clBlack);
      }
    }
  }
  *FImage = std::move(Next);
}

} // namespace vm
