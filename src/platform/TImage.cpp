/*
 * Implements the picture control's lazy bitmap, made on first access at the widget's size, and its
 * painting, which shows that bitmap only when it has area.
 */
#include "platform/TImage.h"

#include <QImage>
#include <QPainter>

namespace vm {

TImage::TImage(QWidget* Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}
TImage::~TImage() = default;

TBitmap& TImage::Picture() {
  if (!FPicture) {
    FPicture = std::make_unique<TBitmap>();
    FPicture->SetHeight(height());
    FPicture->SetWidth(width());
  }
  return *FPicture;
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter P(this);
  // A picture with no area, such as one made while the widget was still 0 by 0, falls back to the
  // palette's window colour.
  if (FPicture && FPicture->Width() > 0 && FPicture->Height() > 0)
    P.drawImage(0, 0, FPicture->Image());
  else
    P.fillRect(rect(), palette().window());
}

} // namespace vm
