// A popup shown on an output whose scale is not the one the popup was laid
// out for at start-up is drawn again for that output: the same layout in
// the desktop's units, its pixels as dense as the output's, so that the
// compositor shows them one to one instead of enlarging or reducing the
// start-up picture.
#pragma once

#include <cstdint>

#include "skin/Skin_windowshape.h"

// The scale to draw a popup at on an output of `outputScale`: that scale,
// or `startScale` (the density the popup was laid out for) where the two
// hardly differ, so the start-up picture is reused, or where the output's
// scale is unknown or beyond what a buffer can show (below 1, above 16).
double PopupDrawingScale(double outputScale, double startScale);

// The popup's size in pixels drawn at `scale`, laid out at `startScale` as
// `size`. A popup as large as its background picture (`picture`, at its
// stored size; empty where there is none) at `startScale` takes the
// picture's size at `scale`, as a popup laid out at that scale would; any
// other is enlarged or reduced by scale / startScale, rounded.
PixelSize PopupSizeAtScale(PixelSize size, double startScale, double scale, PixelSize picture);

// The X11 desktop's scale now, from its Xft.dpi resource (`dpiNow`; 0:
// unset, which the toolkit reads as 96), for a popup laid out at
// `startScale` while the resource was `dpiAtStart`. Where the start-up
// density did not come from the resource (the user set the toolkit's
// density otherwise), the resource is not followed: `startScale`.
double X11DesktopScale(uint32_t dpiNow, uint32_t dpiAtStart, double startScale);
