// Pictures of the window written to files, for slides and for checking: PNG stills, the
// field-line frames and the animated GIF. They drive the window's own code.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

#include "render/GifWriter.h"

namespace vm {

class TBitmap;
class TForm1;
class TImage;

// What a picture control shows, as a colour image.
QImage PictureOf(TImage& Image);
// Both pictures side by side, as they stand in the window.
QImage PicturesOf(TForm1& Form);
// The whole window as a user sees it, without the desktop's frame.
QImage WindowOf(TForm1& Form);

// Writes a PNG; nothing appears under Path unless the whole file was written.
void SavePng(const QImage& Image, const QString& Path);

struct TAnimationOptions {
  bool Fill = false;
  int From = 0;
  int Steps = 144;
  int DelayMs = 40;
};

// Runs the animation steps on the window and writes them as a looping GIF.
void WriteAnimation(TForm1& Form, const QString& Path, const TAnimationOptions& Options,
                    const std::function<void(int Done, int Total)>& Progress = {});

} // namespace vm
