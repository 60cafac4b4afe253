// Runs the window tests inside one QApplication, without a display.
#include <gtest/gtest.h>

#include <QApplication>

#include "shell/Fonts.h"
#include "shell/Look.h"
#include "shell/QtJapanese.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  k58::InstallFontSubstitutions();
  k58::InstallQtJapanese();
  // As the program draws unless told otherwise.
  k58::DrawInFusionWithDesktopColours();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
