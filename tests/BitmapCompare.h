// Pixel-by-pixel comparison of two bitmaps through their canvases, for the drawing tests.
#pragma once

#include "platform/Graphics.h"

namespace vm {

inline bool SamePixels(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height())
    return false;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X)
      if (A.Canvas().Pixel(X, Y) != B.Canvas().Pixel(X, Y))
        return false;
  return true;
}

} // namespace vm
