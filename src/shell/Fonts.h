#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QRect;
class QWidget;

namespace k58 {

inline constexpr const char* kPGothic = "ＭＳ Ｐゴシック";
inline constexpr const char* kGothic = "ＭＳ ゴシック";

// Maps the windows' font names to the IPA fonts, so Japanese text gets real
// glyphs at the intended metrics. Call once after the application exists.
void InstallFontSubstitutions();

// A font by its window name, in points.
QFont UiFont(const char* family, double points, bool italic = false);

// A label of the progress windows: in the proportional window font, at a
// fixed place, named for assistive technology by its text.
QLabel* FixedLabel(QWidget* parent, const char* name, const QString& text, double points,
                   const QRect& place);

}  // namespace k58
