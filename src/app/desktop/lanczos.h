#pragma once
// Lanczos-3 resampling for QImage, written by hand because Qt's own scaling offers only
// bilinear smoothing, which blurs the small header icon.

#include <QImage>

namespace quillory::ui {

// Returns `source` resampled to width × height with a separable Lanczos-3 filter
// (widened when shrinking, so that downscaling averages instead of aliasing).
QImage lanczos_resize(const QImage& source, int width, int height);

}  // namespace quillory::ui
