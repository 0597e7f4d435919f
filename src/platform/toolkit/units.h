// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

namespace lumiver {

// The design measures in twips: 15 twips make one logical pixel, 20 one point.
inline constexpr int kTwipsPerPixel = 15;

inline int twipsToPixels(int twips) {
    // Round to the nearest pixel, halves away from zero, so a control 9 twips
    // right of another lands one pixel right of it rather than on it.
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

inline int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// Font sizes are set in pixels computed from the points at 96 dots per inch,
// so the fixed layout holds whatever logical DPI the desktop reports.
inline int pointsToPixels(double points) { return int(std::lround(points * 96.0 / 72.0)); }

} // namespace lumiver
