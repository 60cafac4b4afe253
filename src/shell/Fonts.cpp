/*
 * Supplies the fonts and fixed labels of the windows. The substitutions act on family names, so
 * fonts made by UiFont find a replacement where the named family isn't installed.
 */
#include "shell/Fonts.h"

#include <QLabel>
#include <QStringList>

namespace k58 {

void InstallFontSubstitutions() {
  // Qt tries the substitutes in list order, so the preferred font stands first.
  const QStringList proportional = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                    QStringLiteral("IPAGothic"),
                                    QStringLiteral("Noto Sans CJK JP")};
  const QStringList fixed = {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                             QStringLiteral("Noto Sans Mono CJK JP")};
  QFont::insertSubstitutions(QString::fromUtf8(kPGothic), proportional);
  QFont::insertSubstitutions(QString::fromUtf8(kGothic), fixed);
}

QFont UiFont(const char* family, double points, bool italic) {
  QFont font(QString::fromUtf8(family));
  font.setPointSizeF(points);
  font.setItalic(italic);
  return font;
}

QLabel* FixedLabel(QWidget* parent, const char* name, const QString& text, double points,
                   const QRect& place) {
  // The parent owns the label. The accessible name is set once and doesn't follow a later change
  // of text.
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAccessibleName(text);
  label->setFont(UiFont(kPGothic, points));
  label->setGeometry(place);
  return label;
}

}  // namespace k58
