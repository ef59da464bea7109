/*
 * Decides the scale a popup is drawn at on its output, the pixel size it takes there, and the X11
 * desktop's scale as its Xft.dpi changes. All three compare scales within one tolerance, so an
 * output whose scale nearly matches the start-up one keeps the start-up picture.
 */
#include "popups/popup_density.h"

#include <cmath>

#include "skin/Utils_logpixels.h"
#include "skin/int32_clamp.h"

namespace {

constexpr double kLargestScale = 16.0;
// Scales read from an output's mode over its logical size carry a trace of
// the logical size's rounding.
constexpr double kSameScale = 0.005;

int32_t ScaledSide(int32_t side, double ratio) {
  const double scaled = std::round(static_cast<double>(side) * ratio);
  // Zero or negative products become 0, and the clamp keeps very large products within int32.
  return scaled > 0.0 ? ClampToInt32(scaled) : 0;
}

}  // namespace

double PopupDrawingScale(double outputScale, double startScale) {
  // The negated range check also sends a NaN scale to startScale.
  if (!(outputScale >= 1.0 && outputScale <= kLargestScale)) return startScale;
  // For example, an output at 1.498 and a start of 1.5 differ by 0.002, so the start-up scale is
  // kept.
  if (std::abs(outputScale - startScale) < kSameScale) return startScale;
  return outputScale;
}

PixelSize PopupSizeAtScale(PixelSize size, double startScale, double scale, PixelSize picture) {
  // A start scale that is zero, negative or NaN gives no usable ratio, so the size stays as laid
  // out.
  if (scale == startScale || !(startScale > 0.0)) return size;
  const bool pictureSized = picture.width > 0 && picture.height > 0 &&
                            ScaledPictureSize(picture, static_cast<float>(startScale)) == size;
  if (pictureSized) return ScaledPictureSize(picture, static_cast<float>(scale));
  const double ratio = scale / startScale;
  // For example, 200x100 laid out at 1.0 and drawn at 1.5 gives a ratio of 1.5 and a size of
  // 300x150.
  return PixelSize{ScaledSide(size.width, ratio), ScaledSide(size.height, ratio)};
}

double X11DesktopScale(uint32_t dpiNow, uint32_t dpiAtStart, double startScale) {
  const auto scaleOf = [](uint32_t dpi) { return static_cast<double>(FactorOfPixelsPerInch(dpi)); };
  // A start scale that differs from the resource's start-up scale by the tolerance or more did not
  // come from the resource.
  if (std::abs(scaleOf(dpiAtStart) - startScale) >= kSameScale) return startScale;
  return scaleOf(dpiNow);
}
