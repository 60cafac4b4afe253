/*
 * Builds the main window from a table of buttons and three menus, and routes clicks to dialogs
 * that other code registers by button name. A registered opener and the update-only flag together
 * decide which buttons are enabled, while the handlers check the session's mode again when used.
 * The file and reset commands run as chains of steps, each able to stop the rest, with a backup
 * step before the adapter is changed. Closing by button or by window frame ends in the same
 * question about storing.
 */
#include "shell/Main.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>

#include "shell/ChildDialog.h"
#include "shell/Closing.h"
#include "shell/FileDialog.h"
#include "shell/Fonts.h"
#include "shell/Initial.h"
#include "shell/RestoreDiff.h"
#include "shell/RestoreProgress.h"
#include "shell/SettingsFiles.h"
#include "shell/ShellTexts.h"
#include "windows/Keyboard.h"
#include "windows/ScreenFit.h"

namespace k58 {
namespace {

// One button: its object name, which is also the key for its opener, its caption, and its cell in
// the grid.
struct ButtonSpec {
  const char* name;
  const char* caption;
  int column;
  int row;
};

// Cells follow the screen, not the numbers in the names: Command4 sits above Command3. A column
// must be 0 or 1, as it indexes kColumnLeft.
constexpr std::array<ButtonSpec, 10> kButtons{{
    {"Command1", "ポート共通設定", 0, 0},
    {"Command2", "ＴＥＬ１ポート設定", 0, 1},
    {"Command4", "ＴＥＬ２ポート設定", 0, 2},
    {"Command3", "短縮ﾀﾞｲﾔﾙ(TEL1･2共通)", 0, 3},
    {"Command5", "自己ｱﾄﾞﾚｽ(TEL1･2共通)", 0, 4},
    {"Command9", "ＴＥＬ１・２ポート共通設定", 1, 0},
    {"Command6", "データポート設定", 1, 1},
    {"Command7", "各種データ表示", 1, 2},
    {"Command8", "バージョンアップ", 1, 3},
    {"Command10", "終了", 1, 4},
}};

// The numbers fit together: the right column ends at 286 + 217 = 503, leaving 54 pixels, the same
// as the left margin. The fifth row starts at 88 + 4 * 40 = 248 and ends at 281, inside the height
// of 290. A sixth row would not fit.
constexpr int kClientWidth = 557;
constexpr int kClientHeight = 290;
constexpr int kButtonWidth = 217;
constexpr int kButtonHeight = 33;
constexpr int kColumnLeft[2] = {54, 286};
constexpr int kFirstRowTop = 88;
constexpr int kRowStep = 40;

bool OpensInUpdateOnlyMode(const QString& name) {
  return name == QLatin1String("Command8") || name == QLatin1String("Command10");
}

}  // namespace

Main::Main(AppContext& ctx)
    : QMainWindow(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
  setObjectName(QStringLiteral("Main"));
  setWindowTitle(QString::fromUtf8(kMainCaption));
  setAccessibleName(windowTitle());
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Main_client"));
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);
  BuildLabels(client);
  BuildButtons(client);
  BuildMenus();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // Must come after the build steps, since it goes through the buttons and file actions they
  // create. Until dialogs are registered, only Command10 can be enabled.
  RefreshButtons();
}

Main::~Main() = default;

void Main::BuildLabels(QWidget* client) {
  auto* line = new QFrame(client);
  line->setObjectName(QStringLiteral("Line1"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, 0, kClientWidth, 2);

  const QFont titleFont = UiFont(kPGothic, 20.25, true);
  const std::pair<const char*, const char*> titles[] = {{"Label1", "ＱＮＴミルトＫ－５８ＴＡ"},
                                                        {"Label2", "設定ユーティリティ"}};
  // The two titles take 8 to 44 and 46 to 82, just clear of the first button row at 88.
  int top = 8;
  for (const auto& [name, text] : titles) {
    auto* label = new QLabel(QString::fromUtf8(text), client);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(label->text());
    label->setFont(titleFont);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, top, kClientWidth, 36);
    top += 38;
  }
}

void Main::BuildButtons(QWidget* client) {
  const QFont buttonFont = UiFont(kPGothic, 14.25, false);
  for (const ButtonSpec& spec : kButtons) {
    const QString name = QLatin1String(spec.name);
    auto* button = new QPushButton(QString::fromUtf8(spec.caption), client);
    button->setObjectName(name);
    button->setAccessibleName(button->text());
    button->setFont(buttonFont);
    button->setAutoDefault(false);
    PressOnEnter(button);
    button->setGeometry(kColumnLeft[spec.column], kFirstRowTop + spec.row * kRowStep, kButtonWidth,
                        kButtonHeight);
    // The name is captured by value because the loop's variable is gone by the time a click
    // arrives.
    connect(button, &QPushButton::clicked, this, [this, name] { ButtonClicked(name); });
    buttons_[name] = button;
  }
  // Needs the loop above to have stored Command6, as the pointer is used unchecked.
  PaintLightCyan(buttons_[QStringLiteral("Command6")]);
}

// The data-port button's face is light cyan under every theme, so its text
// is dark under every theme too. Styles that draw buttons from their own
// theme rather than the palette are given the face by a style sheet.
void Main::PaintLightCyan(QPushButton* button) {
  const QColor cyan(192, 255, 255);
  QPalette face = button->palette();
  face.setColor(QPalette::Button, cyan);
  // The disabled group is left out, so a disabled button keeps the palette's own text colour for
  // that state.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    face.setColor(group, QPalette::ButtonText, Qt::black);
  button->setPalette(face);
  const QStyle* drawing = button->style();
  // A proxy style is looked through to the style that does the drawing; with EdgedFusion that is
  // Fusion, which takes the face from the palette and needs no style sheet.
  if (auto* proxy = qobject_cast<const QProxyStyle*>(drawing)) drawing = proxy->baseStyle();
  const QString style = drawing->name();
  if (style.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0 ||
      style.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
    return;
  // A style sheet with its own border replaces the native look, so pressed, focused and disabled
  // states have to be spelled out here.
  button->setStyleSheet(
      QStringLiteral("QPushButton { background-color: rgb(192, 255, 255); color: black;"
                     " border: 1px solid rgb(96, 128, 128); border-radius: 3px; }"
                     "QPushButton:pressed { background-color: rgb(160, 224, 224); }"
                     "QPushButton:focus { border: 2px solid rgb(0, 96, 160); }"
                     "QPushButton:disabled { color: rgb(96, 112, 112); }"));
}

void Main::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("Main_menu"));
  BuildFileMenu();

  QMenu* helpMenu = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
  helpMenu->setObjectName(QStringLiteral("HELP_MENU"));
  helpMenu->menuAction()->setObjectName(QStringLiteral("HELP_MENU"));
  QAction* help = helpMenu->addAction(QStringLiteral("ヘルプ(&H)"), this, &Main::ShowHelp);
  help->setObjectName(QStringLiteral("HELP"));
  help->setShortcut(QKeySequence::HelpContents);
  QAction* separator = helpMenu->addSeparator();
  separator->setObjectName(QStringLiteral("HF"));
  QAction* version =
      helpMenu->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"), this, &Main::ShowVersion);
  version->setObjectName(QStringLiteral("VERSION"));

  QMenu* initMenu = bar->addMenu(QStringLiteral("初期化(&I)"));
  initMenu->setObjectName(QStringLiteral("INIT"));
  initMenu->menuAction()->setObjectName(QStringLiteral("INIT"));
  QAction* initF =
      initMenu->addAction(QStringLiteral("初期値に戻す(&F)"), this, &Main::RestoreDefaults);
  initF->setObjectName(QStringLiteral("INIT_F"));
}

void Main::BuildFileMenu() {
  QMenu* fileMenu = menuBar()->addMenu(QString::fromUtf8(kFileMenu));
  fileMenu->setObjectName(QStringLiteral("FILE"));
  fileMenu->menuAction()->setObjectName(QStringLiteral("FILE"));
  // Both actions are kept so that RefreshButtons can switch them with the mode.
  fileActions_[0] =
      fileMenu->addAction(QString::fromUtf8(kSaveFileItem), this, &Main::SaveSettingsToFile);
  fileActions_[0]->setObjectName(QStringLiteral("FILE_SAVE"));
  fileActions_[1] = fileMenu->addAction(QString::fromUtf8(kRestoreFileItem), this,
                                        &Main::RestoreSettingsFromFile);
  fileActions_[1]->setObjectName(QStringLiteral("FILE_RESTORE"));
}

// Registering a name again replaces its opener. The refresh is what makes the button usable.
void Main::RegisterDialog(const QString& buttonObjectName, DialogOpener opener) {
  openers_[buttonObjectName] = std::move(opener);
  RefreshButtons();
}

bool Main::HasDialog(const QString& buttonObjectName) const {
  return openers_.count(buttonObjectName) != 0;
}

// Changes only what is enabled; the session's AdapterMode is separate and stays as it is.
void Main::SetUpdateOnly(bool on) {
  updateOnly_ = on;
  RefreshButtons();
}

void Main::RefreshButtons() {
  for (auto& [name, button] : buttons_) {
    // Example: with openers for Command1 and Command8 and update-only on, Command1 is usable but
    // disabled, Command8 is enabled, and Command10 is enabled without any opener.
    const bool usable = name == QLatin1String("Command10") || HasDialog(name);
    button->setEnabled(usable && (!updateOnly_ || OpensInUpdateOnlyMode(name)));
  }
  // An unfinished update leaves no settings to save or to restore onto.
  for (QAction* action : fileActions_) action->setEnabled(!updateOnly_);
}

// True means the user has already been told, so the caller just returns.
bool Main::RefusedInUpdateOnlyMode() {
  if (ctx_.session.AdapterMode != kUpdateIncomplete) return false;
  ctx_.messages.Show(StandardBox::UpdateIncomplete);
  return true;
}

void Main::ButtonClicked(const QString& name) {
  if (name == QLatin1String("Command10")) {
    // Goes through closeEvent, so the user can still cancel.
    close();
    return;
  }
  // The mode can turn to update-only after start-up (a reset that finds an
  // unfinished update), while the buttons are still enabled.
  if (!OpensInUpdateOnlyMode(name) && RefusedInUpdateOnlyMode()) return;
  OpenDialog(name);
}

// Gives nullptr when no opener is registered or when the opener itself yields no dialog.
ChildDialog* Main::OpenDialog(const QString& buttonObjectName) {
  auto it = openers_.find(buttonObjectName);
  if (it == openers_.end()) return nullptr;
  ChildDialog* dialog = it->second(ctx_, this);
  if (dialog) dialog->OpenAtParent();
  return dialog;
}

void Main::ShowHelp() { ctx_.help.ShowContext(1); }

void Main::ShowVersion() { ctx_.messages.Inform(kVersionTitle, kVersionText); }

void Main::RestoreDefaults() {
  // This menu item is not disabled in update-only mode; the confirmation does the refusing.
  if (!ConfirmRestoreDefaults(ctx_.session, ctx_.messages)) return;
  // The backup has to come before the reset, because the read-out that follows refills the
  // session's image.
  if (!KeepBackupOrAsk(ctx_.backups, ctx_.session, BackupReason::Defaults, ctx_.messages)) return;
  Initial initial(ctx_, this);
  initial.exec();
}

// The folder a file dialog opens in. A restore opens where a file was last
// saved or opened, else in the automatic backups. A save opens where the user
// last saved, else in the documents folder: never in the hidden backups
// folder that a restore may have passed through, where the file would be
// lost from sight.
QString Main::FileFolder(bool opening) const {
  const QString& last = opening ? lastFolder_ : lastSaveFolder_;
  // A remembered folder that has since been removed is passed over for the next choice.
  if (!last.isEmpty() && QDir(last).exists()) return last;
  const QString backups = QString::fromStdString(ctx_.backups.Folder());
  if (opening && !backups.isEmpty() && QDir(backups).exists()) return backups;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QDir(documents).exists() ? documents : QDir::homePath();
}

void Main::SaveSettingsToFile() {
  if (RefusedInUpdateOnlyMode()) return;
  FileDialog::Request request;
  request.caption = QString::fromUtf8(kSaveFileTitle);
  request.folder = FileFolder(false);
  request.name = QString::fromStdString(DefaultSettingsFileName(LocalNow()));
  request.places = {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                    QDir::homePath()};
  const QString chosen = FileDialog::Instance().SaveFileName(this, request);
  if (chosen.isEmpty()) return;
  const std::string path = QFile::encodeName(chosen).toStdString();
  // Remembered before the write, so a failed save still moves the starting folder. A save sets
  // both folders, a restore only lastFolder_.
  lastFolder_ = QFileInfo(chosen).absolutePath();
  lastSaveFolder_ = lastFolder_;
  SaveSettingsFile(ctx_.session.image, AdapterOf(ctx_.session), path, IsoDate(LocalNow()),
                   ctx_.messages);
}

void Main::RestoreSettingsFromFile() {
  if (RefusedInUpdateOnlyMode()) return;
  FileDialog::Request request;
  request.caption = QString::fromUtf8(kRestoreFileTitle);
  request.folder = FileFolder(true);
  request.places = {QString::fromStdString(ctx_.backups.Folder()),
                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                    QDir::homePath()};
  const QString chosen = FileDialog::Instance().OpenFileName(this, request);
  if (chosen.isEmpty()) return;
  lastFolder_ = QFileInfo(chosen).absolutePath();
  const std::string path = QFile::encodeName(chosen).toStdString();
  // Nothing on the adapter is touched from here until the progress dialog; leaving at any step
  // before it keeps the settings as they were.
  const std::optional<Backup> backup = OpenSettingsFile(path, ctx_.session.image, ctx_.messages);
  if (!backup) return;
  RestoreDiff differences(ctx_.session.image, *backup, chosen.toStdString(), this);
  if (differences.exec() != QDialog::Accepted) return;
  // Asked after the comparison was shown and accepted, and before the backup, so a restore with
  // nothing to do makes none.
  if (DialogsToRestore(ctx_.session.image, *backup).empty()) {
    ctx_.messages.Inform(kRestoreFileTitle, kNothingToRestoreText);
    return;
  }
  if (!KeepBackupOrAsk(ctx_.backups, ctx_.session, BackupReason::Restore, ctx_.messages)) return;
  RestoreProgress progress(ctx_, *backup, this);
  progress.exec();
  // Reports from the recorded outcome, whatever way the progress dialog ended.
  ReportSettingsRestore(progress.Outcome(), ctx_.session.image.RomVersion, ctx_.messages);
}

bool Main::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) raise();
  return QMainWindow::event(e);
}

void Main::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Done at each show, after the base class has handled the event.
  FitOnScreen(*this, *centralWidget());
}

// Ignoring the event is what keeps the window open after Cancel.
void Main::closeEvent(QCloseEvent* e) {
  if (CloseMainWindow(ctx_.session, ctx_.messages, ctx_.help))
    e->accept();
  else
    e->ignore();
}

}  // namespace k58
