#pragma once

#include <QColor>
#include <QPalette>

namespace k58 {

// The windows place their controls at fixed pixels, which only a style with
// Fusion's sizes keeps whole (desktop styles draw larger check boxes and
// fields). So they draw in Fusion with the desktop's colours, and every
// field, list and drop-down keeps an edge that stands out 3:1 from the
// window around it, whatever the palette. A style named with `-style` is
// left alone: the user asked for it.
void DrawInFusionWithDesktopColours();

// The colour on the way from `from` to `to` nearest to `from` that stands
// out from `against` by at least `ratio` (WCAG's contrast ratio); `to`
// itself where none nearer does.
QColor Reaching(const QColor& from, const QColor& to, const QColor& against, double ratio);

// A palette's link colour, brought toward its text colour until links stand
// out 4.5:1 from the page, as WCAG asks of text.
QColor ReadableLink(const QPalette& palette, QPalette::ColorGroup group);

// The contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace k58
