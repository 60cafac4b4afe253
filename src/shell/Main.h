#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <map>

#include "shell/AppContext.h"

class QPushButton;
class QLabel;
class QFrame;
class QMenu;
class QAction;

namespace k58 {

class ChildDialog;

// Creates a dialog for the main window (or another dialog) to open.
using DialogOpener = std::function<ChildDialog*(AppContext&, QWidget* parent)>;

// The utility's menu of functions: ten buttons, the help and initialisation
// menus. Buttons without a registered dialog stay disabled.
class Main : public QMainWindow {
  Q_OBJECT
 public:
  explicit Main(AppContext& ctx);
  ~Main() override;

  void RegisterDialog(const QString& buttonObjectName, DialogOpener opener);
  bool HasDialog(const QString& buttonObjectName) const;
  // Every registered opener, by button (for rendering every window).
  const std::map<QString, DialogOpener>& Dialogs() const { return openers_; }

  // Start-up found an adapter whose update is unfinished: only
  // "バージョンアップ" and "終了" stay usable.
  void SetUpdateOnly(bool on);
  // Opens the dialog of a button as its click would; the dialog or nullptr.
  ChildDialog* OpenDialog(const QString& buttonObjectName);
  AppContext& Context() { return ctx_; }

  // Menu actions, reachable for tests and automation by objectName too.
  void ShowHelp();
  void ShowVersion();
  void RestoreDefaults();
  void SaveSettingsToFile();
  void RestoreSettingsFromFile();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void BuildLabels(QWidget* client);
  void BuildButtons(QWidget* client);
  static void PaintLightCyan(QPushButton* button);
  void BuildMenus();
  void BuildFileMenu();
  void RefreshButtons();
  void ButtonClicked(const QString& name);
  // Shows the update-only box when the adapter's update is unfinished.
  bool RefusedInUpdateOnlyMode();
  QString FileFolder(bool opening) const;

  AppContext& ctx_;
  std::map<QString, QPushButton*> buttons_;
  std::map<QString, DialogOpener> openers_;
  std::array<QAction*, 2> fileActions_{};
  QString lastFolder_;      // of the last settings file saved or opened
  QString lastSaveFolder_;  // where the user last saved a settings file
  bool updateOnly_ = false;
};

}  // namespace k58
