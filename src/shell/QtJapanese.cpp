#include "shell/QtJapanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace k58 {

bool InstallQtJapanese() {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  // Lives as long as the program, as an installed translator must.
  static QTranslator qtbase;
  if (qtbase.isEmpty() && !qtbase.load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  return QCoreApplication::installTranslator(&qtbase);
}

}  // namespace k58
