/*
 * Turns monitor densities into factors relative to 96 pixels per inch and scales rectangles by
 * them. Each operation has a pure form that works on a DisplayState snapshot. A second form asks
 * the installed source afresh at every call, or falls back to a single 96-ppi monitor when no
 * source is set.
 */
#include "skin/Utils_logpixels.h"

#include <cmath>
#include <limits>
#include <utility>

#include "skin/int32_clamp.h"

namespace {

constexpr uint32_t kDesignPixelsPerInch = 96;

// trunc(value * f + 0.5): halves round up only for non-negative products.
long double ScaleLength(int64_t value, long double factor) {
  // 15 at factor 1.25 gives 18.75 + 0.5 = 19.25, truncated to 19.
  return std::trunc(static_cast<long double>(value) * factor + 0.5L);
}

DisplayStateSource& InstalledSource() {
  // Starts as an empty function, which CurrentDisplayState treats as no source installed.
  static DisplayStateSource source;
  return source;
}

}  // namespace

// A density of 0 means the query failed; the layout then stays at 96.
long double FactorOfPixelsPerInch(uint32_t pixelsPerInch) {
  if (pixelsPerInch == 0) return 1.0L;
  return static_cast<long double>(pixelsPerInch) / kDesignPixelsPerInch;
}

uint32_t ChooseMonitorPixelsPerInch(const DisplayState& display) {
  const auto& monitors = display.monitors;
  if (monitors.size() < 2) {
    if (display.primaryIndex >= monitors.size()) return 0;
    return monitors[display.primaryIndex].pixelsPerInch;
  }
  size_t chosen = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].handle == display.nearestMonitor) chosen = i;
  }
  return monitors[chosen].pixelsPerInch;
}

float GetWindowScaleFactor(const DisplayState& display, WindowHandle window) {
  // The null window takes the display mode's density rather than any monitor's.
  if (window == 0) return GetDesktopScaleFactor(display);
  const float factor = static_cast<float>(ChooseMonitorPixelsPerInch(display)) /
                       static_cast<float>(kDesignPixelsPerInch);
  // Zero only when the chosen monitor reported 0 or the list was empty.
  return factor == 0.0f ? 1.0f : factor;
}

float GetDesktopScaleFactor(const DisplayState& display) {
  const uint16_t pixelsPerInch = display.displayModePixelsPerInch;
  if (pixelsPerInch == 0) return 1.0f;
  return static_cast<float>(pixelsPerInch) / static_cast<float>(kDesignPixelsPerInch);
}

Rect ScaleRectByFactor(Rect rect, long double factor) {
  const long double left = ScaleLength(rect.left, factor);
  const long double top = ScaleLength(rect.top, factor);
  // The difference is taken in 64 bits so extreme edges cannot overflow before scaling.
  const long double width = ScaleLength(int64_t{rect.right} - rect.left, factor);
  const long double height = ScaleLength(int64_t{rect.bottom} - rect.top, factor);
  Rect scaled;
  scaled.left = ClampToInt32(left);
  scaled.top = ClampToInt32(top);
  // The right edge is scaled left plus scaled width. At 1.5, left 1 and right 4 give left 2 and
  // width 5, so right is 7. Scaling the right edge 4 directly would give 6 and a width of only 4.
  scaled.right = ClampToInt32(scaled.left + width);
  scaled.bottom = ClampToInt32(scaled.top + height);
  return scaled;
}

Rect ScaleRectForWindow(const DisplayState& display, WindowHandle window, Rect rect) {
  if (window == 0) return ScaleRectForDesktop(display, rect);
  return ScaleRectByFactor(rect, FactorOfPixelsPerInch(ChooseMonitorPixelsPerInch(display)));
}

Rect ScaleRectForDesktop(const DisplayState& display, Rect rect) {
  return ScaleRectByFactor(rect, FactorOfPixelsPerInch(display.displayModePixelsPerInch));
}

void SetDisplayStateSource(DisplayStateSource source) { InstalledSource() = std::move(source); }

DisplayState CurrentDisplayState(WindowHandle window) {
  // The source is called on every request, so its answer can change between calls.
  if (const auto& source = InstalledSource()) return source(window);
  DisplayState single;
  // A default MonitorInfo at index 0 is the primary monitor, so the chosen density is 96 and the
  // factor is 1.
  single.monitors.push_back(MonitorInfo{});
  return single;
}

float GetWindowScaleFactor(WindowHandle window) {
  return GetWindowScaleFactor(CurrentDisplayState(window), window);
}

float GetDesktopScaleFactor() { return GetDesktopScaleFactor(CurrentDisplayState(0)); }

Rect ScaleRectForWindow(WindowHandle window, Rect rect) {
  return ScaleRectForWindow(CurrentDisplayState(window), window, rect);
}

Rect ScaleRectForDesktop(Rect rect) { return ScaleRectForDesktop(CurrentDisplayState(0), rect); }
