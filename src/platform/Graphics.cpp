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

QRgb ToRgb(TColor C) { return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }
TColor FromRgb(QRgb C) {
  return TColor(qRed(C)) | (TColor(qGreen(C)) << 8) | (TColor(qBlue(C)) << 16);
}

constexpr uint MonoWhite = 0, MonoBlack = 1;

// A colour written to a monochrome bitmap becomes the nearer of black and white.
uint MonoIndex(TColor C) { return qGray(ToRgb(C)) >= 128 ? MonoWhite : MonoBlack; }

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
QString SymbolText(const std::string& Text) {
  static constexpr char16_t Lower[26] = {u'α', u'β', u'χ', u'δ', u'ε', u'φ', u'γ', u'η', u'ι',
                                         u'ϕ', u'κ', u'λ', u'μ', u'ν', u'ο', u'π', u'θ', u'ρ',
                                         u'σ', u'τ', u'υ', u'ϖ', u'ω', u'ξ', u'ψ', u'ζ'};
  static constexpr char16_t Upper[26] = {u'Α', u'Β', u'Χ', u'Δ', u'Ε', u'Φ', u'Γ', u'Η', u'Ι',
                                         u'ϑ', u'Κ', u'Λ', u'Μ', u'Ν', u'Ο', u'Π', u'Θ', u'Ρ',
                                         u'Σ', u'Τ', u'Υ', u'ς', u'Ω', u'Ξ', u'Ψ', u'Ζ'};
  QString Out;
  for (char Ch : Text) {
    if (Ch >= 'a' && Ch <= 'z')
      Out += QChar(Lower[Ch - 'a']);
    else if (Ch >= 'A' && Ch <= 'Z')
      Out += QChar(Upper[Ch - 'A']);
    else
      Out += QChar::fromLatin1(Ch);
  }
  return Out;
}

bool IsSymbolFace(const std::string& Name) { return Name == "Symbol"; }

QString DisplayText(const TFont& Font, const std::string& Text) {
  return IsSymbolFace(Font.Name) ? SymbolText(Text) : QString::fromUtf8(Text.c_str());
}

constexpr int DefaultCharacterHeight = 11;

// The old faces map onto a scalable sans font with Greek glyphs; others go to fontconfig.
QFont ToQFont(const TFont& Font) {
  const bool Mapped = Font.Name == "MS Sans Serif" || IsSymbolFace(Font.Name) || Font.Name.empty();
  QFont Q(Mapped ? QStringLiteral("DejaVu Sans") : QString::fromStdString(Font.Name));
  Q.setStyleStrategy(QFont::NoAntialias);
  Q.setBold(Font.Style & fsBold);
  Q.setItalic(Font.Style & fsItalic);
  if (Font.Height < 0) {
    Q.setPixelSize(-Font.Height);
  } else if (Font.Height == 0) {
    Q.setPixelSize(DefaultCharacterHeight);
  } else {
    // A positive height is the whole cell: scale the em so that ascent + descent fit it.
    QFont Probe = Q;
    Probe.setPixelSize(1000);
    const QFontMetricsF M(Probe);
    const qreal Em = Font.Height * 1000.0 / (M.ascent() + M.descent());
    Q.setPixelSize(qMax(1, qRound(Em)));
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
  QImage& Image = FOwner.Image();
  if (X < 0 || Y < 0 || X >= Image.width() || Y >= Image.height())
    return;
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
  P.fillRect(X, Y, M.horizontalAdvance(S), M.ascent() + M.descent(),
             QColor(ToRgb(Brush.Color)));
  P.setFont(QF);
  P.setPen(QColor(ToRgb(Font.Color)));
  P.drawText(X, Y + M.ascent(), S);
  FPenPos = {X + M.horizontalAdvance(S), Y};
}

int TCanvas::TextWidth(const std::string& Text) const {
  return QFontMetrics(ToQFont(Font)).horizontalAdvance(DisplayText(Font, Text));
}

void TCanvas::Draw(int X, int Y, const TBitmap& Source) {
  QImage& Dest = FOwner.Image();
  const QImage& Src = Source.Image();
  const int X0 = qMax(0, X), Y0 = qMax(0, Y);
  const int X1 = qMin(Dest.width(), X + Src.width());
  const int Y1 = qMin(Dest.height(), Y + Src.height());
  if (X0 >= X1 || Y0 >= Y1)
    return;
  const bool And = CopyMode == SRCAND;
  const QRgb White = ToRgb(Brush.Color), Black = ToRgb(Font.Color);

  if (Source.Monochrome() && !FOwner.Monochrome() && And && White == ToRgb(clWhite)) {
    // The animation's overlay: white leaves the picture alone, so only set bits matter.
    for (int Row = Y0; Row < Y1; ++Row) {
      const uchar* S = Src.constScanLine(Row - Y);
      QRgb* D = reinterpret_cast<QRgb*>(Dest.scanLine(Row));
      for (int SX = X0 - X; SX < X1 - X;) {
        if ((SX & 7) == 0 && S[SX >> 3] == 0 && SX + 8 <= X1 - X) {
          SX += 8;
          continue;
        }
        if (S[SX >> 3] & (0x80u >> (SX & 7)))
          D[SX + X] &= Black | 0xFF000000u;
        ++SX;
      }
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

TBitmap::TBitmap() : FImage(std::make_unique<QImage>()), FCanvas(*this) {}
TBitmap::~TBitmap() = default;

void TBitmap::Resize(int NewWidth, int NewHeight) {
  if (NewWidth == FWidth && NewHeight == FHeight)
    return;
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
  if (FImage->isNull())
    return;
  // Colours go to the nearer of black and white, and back as pure black and white.
  QImage Next = MakeImage(FWidth, FHeight, Value);
  for (int Row = 0; Row < FHeight; ++Row) {
    const uchar* Src = FImage->constScanLine(Row);
    uchar* Dst = Next.scanLine(Row);
    for (int Col = 0; Col < FWidth; ++Col) {
      if (Value) {
        if (MonoIndex(FromRgb(reinterpret_cast<const QRgb*>(Src)[Col])) == MonoBlack)
          Dst[Col >> 3] |= uchar(0x80u >> (Col & 7));
      } else if (Src[Col >> 3] & (0x80u >> (Col & 7))) {
        reinterpret_cast<QRgb*>(Dst)[Col] = ToRgb(clBlack);
      }
    }
  }
  *FImage = std::move(Next);
}

} // namespace vm
