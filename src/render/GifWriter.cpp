/*
 * Writes an animated GIF through giflib into a QSaveFile. The constructor opens the file and the
 * encoder. Each Add maps a frame's pixels to indices in a palette that only grows. The first Add
 * also writes the header and the looping extension, and every later frame stores only its changed
 * rectangle. Calls must go constructor, one or more Add, then Finish, which closes the encoder and
 * commits. Without that commit the file never appears.
 */
#include "render/GifWriter.h"

#include <QFile>
#include <QSaveFile>

#include <gif_lib.h>

namespace vm {

namespace {

// An 8-bit GIF index can address at most 256 colour-map entries.
constexpr int MaxColours = 256;

// giflib's output callback reads the QSaveFile from the handle's UserData. A failed write returns
// -1, which giflib sees as a short write.
int WriteToSaveFile(GifFileType* Gif, const GifByteType* Data, int Length) {
  auto* File = static_cast<QSaveFile*>(Gif->UserData);
  return int(File->write(reinterpret_cast<const char*>(Data), Length));
}

// Colour maps need a power-of-two size of at least 2: 0 or 1 gives 2, 3 gives 4, 5 gives 8, and
// 256 stays 256.
int PaletteSize(int Count) {
  int Size = 2;
  while (Size < Count)
    Size *= 2;
  return Size;
}

} // namespace

struct TGifWriter::TState {
  QSaveFile File;
  GifFileType* Gif = nullptr;
  int Width, Height, Delay;
  std::vector<QRgb> Palette;
  std::unordered_map<QRgb, GifByteType> Index;
  int WrittenPalette = 0; // the size of the colour map in force
  // Previous keeps the last frame's indices for the change search. The two buffers are swapped
  // after each Add rather than reallocated.
  std::vector<GifByteType> Previous, Current;
  int Frames = 0;

  explicit TState(const QString& Path) : File(Path) {}

  [[noreturn]] void Fail(const QString& What, int Code) {
    throw TExportError(QStringLiteral("%1: %2 (%3)")
                           .arg(File.fileName(), What, QString::fromUtf8(GifErrorString(Code)))
                           .toStdString());
  }

  // Entries past the palette's colours are padded with black, so the map's size is always the
  // rounded-up power of two.
  ColorMapObject* MakeMap() {
    const int Size = PaletteSize(int(Palette.size()));
    std::vector<GifColorType> Colours(Size, GifColorType{0, 0, 0});
    for (std::size_t I = 0; I < Palette.size(); ++I)
      Colours[I] = GifColorType{GifByteType(qRed(Palette[I])), GifByteType(qGreen(Palette[I])),
                                GifByteType(qBlue(Palette[I]))};
    return GifMakeMapObject(Size, Colours.data());
  }
};

TGifWriter::TGifWriter(const QString& Path, int Width, int Height, int DelayCentiseconds)
    : FState(std::make_unique<TState>(Path)) {
  TState& S = *FState;
  S.Width = Width;
  S.Height = Height;
  S.Delay = DelayCentiseconds;
  // A failure here leaves Gif null, so the destructor skips the close.
  if (!S.File.open(QIODevice::WriteOnly))
    throw TExportError(
        QStringLiteral("%1: cannot write (%2)").arg(Path, S.File.errorString()).toStdString());
  int Error = 0;
  S.Gif = EGifOpen(&S.File, WriteToSaveFile, &Error);
  if (!S.Gif)
    S.Fail(QStringLiteral("cannot start the GIF"), Error);
  // Asks for GIF89, which the graphics-control and application extensions written by Add require.
  EGifSetGifVersion(S.Gif, true);
}

// Runs after a failed Add, or without Finish; Finish nulls Gif, so a handle is never closed twice.
TGifWriter::~TGifWriter() {
  if (FState->Gif) {
    int Error = 0;
    EGifCloseFile(FState->Gif, &Error);
  }
  // An unfinished QSaveFile discards its temporary file: nothing half-written remains.
}

void TGifWriter::Add(const QImage& Picture) {
  TState& S = *FState;
  // RGB32 has four bytes per pixel, which makes the scanline cast to QRgb below valid.
  const QImage Image = Picture.convertToFormat(QImage::Format_RGB32);
  if (Image.width() != S.Width || Image.height() != S.Height)
    throw TExportError("GIF frames must all have the same size");

  // Index the frame; the palette only grows, so earlier indices stay valid.
  S.Current.resize(std::size_t(S.Width) * S.Height);
  for (int Y = 0; Y < S.Height; ++Y) {
    const QRgb* Line = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
    GifByteType* Out = S.Current.data() + std::size_t(Y) * S.Width;
    // A one-pixel cache: a run of equal pixels costs one hash lookup. This matters because
    // pictures are mostly flat areas.
    QRgb Last = 0;
    GifByteType LastIndex = 0;
    bool HaveLast = false;
    for (int X = 0; X < S.Width; ++X) {
      // Forces the alpha byte, so that a colour's key never depends on it.
      const QRgb C = Line[X] | 0xFF000000u;
      if (!HaveLast || C != Last) {
        auto Found = S.Index.find(C);
        if (Found == S.Index.end()) {
          // The 257th distinct colour aborts the frame, and the palette keeps its 256 entries.
          if (int(S.Palette.size()) == MaxColours)
            throw TExportError("the pictures hold more than 256 colours");
          // A new colour's index is the palette's size before the push: the first colour gets 0,
          // the second 1.
          Found = S.Index.emplace(C, GifByteType(S.Palette.size())).first;
          S.Palette.push_back(C);
        }
        Last = C;
        LastIndex = Found->second;
        HaveLast = true;
      }
      Out[X] = LastIndex;
    }
  }

  int Left = 0, Top = 0, Right = S.Width - 1, Bottom = S.Height - 1;
  if (S.Frames == 0) {
    ColorMapObject* Map = S.MakeMap();
    // Colour resolution 8 and background index 0, with the palette as it stands after frame one as
    // the global map.
    const int Result = EGifPutScreenDesc(S.Gif, S.Width, S.Height, 8, 0, Map);
    GifFreeMapObject(Map);
    if (Result == GIF_ERROR)
      S.Fail(QStringLiteral("cannot write the header"), S.Gif->Error);
    S.WrittenPalette = int(S.Palette.size());
    // Loop for ever.
    const GifByteType Netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType Loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(S.Gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(S.Gif, sizeof Netscape, Netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(S.Gif, sizeof Loop, Loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(S.Gif) == GIF_ERROR)
      S.Fail(QStringLiteral("cannot write the loop extension"), S.Gif->Error);
  } else {
    // Only the rectangle that changed; an unchanged frame still keeps its time slot.
    Left = S.Width, Top = S.Height, Right = -1, Bottom = -1;
    // Bounding box of every index that differs from the previous frame. Rows run downward, so the
    // last differing row is the bottom.
    for (int Y = 0; Y < S.Height; ++Y) {
      const GifByteType* A = S.Current.data() + std::size_t(Y) * S.Width;
      const GifByteType* B = S.Previous.data() + std::size_t(Y) * S.Width;
      for (int X = 0; X < S.Width; ++X)
        if (A[X] != B[X]) {
          Left = std::min(Left, X);
          Right = std::max(Right, X);
          Top = std::min(Top, Y);
          Bottom = Y;
        }
    }
    // With nothing changed, the frame becomes the single pixel at 0,0, rewritten with its own
    // index.
    if (Right < 0)
      Left = Right = Top = Bottom = 0;
  }

  // "Do not dispose" leaves the previous frame on screen, so a sub-rectangle drawn over it
  // completes the picture.
  GraphicsControlBlock Control{DISPOSE_DO_NOT, false, S.Delay, NO_TRANSPARENT_COLOR};
  GifByteType Extension[4];
  EGifGCBToExtension(&Control, Extension);
  if (EGifPutExtension(S.Gif, GRAPHICS_EXT_FUNC_CODE, sizeof Extension, Extension) == GIF_ERROR)
    S.Fail(QStringLiteral("cannot write a frame's timing"), S.Gif->Error);

  // A frame that brought new colours carries the grown palette as its own map.
  ColorMapObject* Local = nullptr;
  // WrittenPalette is set only for the first frame, so once the palette outgrows the global map,
  // every later frame carries its own map.
  if (int(S.Palette.size()) > S.WrittenPalette)
    Local = S.MakeMap();
  // For example, Left 3 and Right 5 give W = 3.
  const int W = Right - Left + 1, H = Bottom - Top + 1;
  const int Result = EGifPutImageDesc(S.Gif, Left, Top, W, H, false, Local);
  if (Local)
    GifFreeMapObject(Local);
  if (Result == GIF_ERROR)
    S.Fail(QStringLiteral("cannot write a frame"), S.Gif->Error);
  // Each row of the rectangle is sent from Current with the full image width as stride.
  for (int Y = Top; Y <= Bottom; ++Y)
    if (EGifPutLine(S.Gif, S.Current.data() + std::size_t(Y) * S.Width + Left, W) == GIF_ERROR)
      S.Fail(QStringLiteral("cannot write a frame"), S.Gif->Error);
  std::swap(S.Previous, S.Current);
  ++S.Frames;
}

void TGifWriter::Finish() {
  TState& S = *FState;
  // The encoder stays open here; the destructor closes it.
  if (S.Frames == 0)
    throw TExportError("an animation needs at least one frame");
  int Error = 0;
  const int Result = EGifCloseFile(S.Gif, &Error);
  // Cleared at once, so that the destructor does not close the handle again, even when the close
  // failed.
  S.Gif = nullptr;
  if (Result == GIF_ERROR)
    S.Fail(QStringLiteral("cannot finish the GIF"), Error);
  if (!S.File.commit())
    throw TExportError(QStringLiteral("%1: cannot write (%2)")
                           .arg(S.File.fileName(), S.File.errorString())
                           .toStdString());
  // Slides are shared: the file is for everyone to read, whatever the temporary file had.
  QFile::setPermissions(S.File.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

} // namespace vm
