// A looping animated GIF written frame by frame. Pictures keep a handful of pure colours,
// so one palette serves; each frame stores only the rectangle that changed.
#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace vm {

class TExportError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TGifWriter {
public:
  // Nothing appears under Path until Finish succeeds; the file is readable by everyone.
  TGifWriter(const QString& Path, int Width, int Height, int DelayCentiseconds);
  ~TGifWriter();
  TGifWriter(const TGifWriter&) = delete;
  TGifWriter& operator=(const TGifWriter&) = delete;

  void Add(const QImage& Picture);
  void Finish();

private:
  struct TState;
  std::unique_ptr<TState> FState;
};

} // namespace vm
