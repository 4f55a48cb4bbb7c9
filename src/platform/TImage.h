// The picture control: a widget showing a bitmap of its own size, made white on first use.
#pragma once

#include <QWidget>

#include <memory>

#include "platform/Graphics.h"

namespace vm {

class TImage : public QWidget {
  Q_OBJECT
public:
  explicit TImage(QWidget* Parent = nullptr);
  ~TImage() override;

  // The first use gives the picture a white bitmap of the control's size.
  TCanvas& Canvas() { return Picture().Canvas(); }
  TBitmap& Picture();
  bool HasPicture() const { return FPicture != nullptr; }

  // Shows the picture now rather than at the next event-loop turn.
  void Repaint() { repaint(); }

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  std::unique_ptr<TBitmap> FPicture;
};

} // namespace vm
