#pragma once

#include <QFont>

namespace k58 {

inline constexpr const char* kPGothic = "ＭＳ Ｐゴシック";
inline constexpr const char* kGothic = "ＭＳ ゴシック";

// Maps the windows' font names to the IPA fonts, so Japanese text gets real
// glyphs at the intended metrics. Call once after the application exists.
void InstallFontSubstitutions();

// A font by its window name, in points.
QFont UiFont(const char* family, double points, bool italic = false);

}  // namespace k58
