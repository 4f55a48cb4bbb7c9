/*
 * Turns the window into images and files. Stills come either from a picture control's bitmap or
 * from grabbing a widget. SavePng writes through QSaveFile, so the target path changes only on
 * commit. WriteAnimation drives the form's own fill, step and timer routines and grabs Panel3
 * after each tick into a TGifWriter.
 */
#include "render/Export.h"

#include <QFrame>
#include <QImageWriter>
#include <QSaveFile>

#include "VelmorantA.h"
#include "platform/TImage.h"

namespace vm {

// Picture() creates the bitmap if the control has none yet.
QImage PictureOf(TImage& Image) {
  // A monochrome or colour bitmap alike becomes plain RGB.
  return Image.Picture().Image().convertToFormat(QImage::Format_RGB32);
}

QImage PicturesOf(TForm1& Form) {
  return Form.Panel3->grab().toImage();
}

QImage WindowOf(TForm1& Form) {
  return Form.grab().toImage();
}

void SavePng(const QImage& Image, const QString& Path) {
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly))
    throw TExportError(
        QStringLiteral("%1: cannot write (%2)").arg(Path, File.errorString()).toStdString());
  // The writer writes into the save file's temporary file, not into Path.
  QImageWriter Writer(&File, "png");
  if (!Writer.write(Image))
    throw TExportError(
        QStringLiteral("%1: cannot write (%2)").arg(Path, Writer.errorString()).toStdString());
  if (!File.commit())
    throw TExportError(
        QStringLiteral("%1: cannot write (%2)").arg(Path, File.errorString()).toStdString());
}

void WriteAnimation(TForm1& Form, const QString& Path, const TAnimationOptions& Options,
                    const std::function<void(int Done, int Total)>& Progress) {
  if (Options.Fill)
    Form.StartFill(nullptr);
  Form.SetStep(Options.From);
  // Rounds milliseconds to GIF's hundredths: 40 gives (40+5)/10 = 4, and 45 gives 5.
  TGifWriter Gif(Path, Form.Panel3->width(), Form.Panel3->height(), (Options.DelayMs + 5) / 10);
  for (int Done = 0; Done < Options.Steps; ++Done) {
    // Each frame is grabbed after one timer call, so Steps frames take Steps calls.
    Form.Timer1Timer(nullptr);
    Gif.Add(PicturesOf(Form));
    if (Progress)
      Progress(Done + 1, Options.Steps);
  }
  // If anything above throws first, the writer's destructor discards the temporary file.
  Gif.Finish();
}

} // namespace vm
