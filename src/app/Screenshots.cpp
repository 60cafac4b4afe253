/*
 * Renders the program's windows one after another into PNG files. RenderScreenshots drives the
 * run: one Renderer grabs each window and sorts the result into the written or failed list, while
 * the helper functions build the windows with sample data. Most windows are shown and closed in
 * turn, but those that would start work on being shown are grabbed unshown. PrintedMessages
 * replaces the modal boxes, so that no question waits for a user.
 */
#include "app/Screenshots.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "app/Dialogs.h"
#include "display/Rireki.h"
#include "image/ReadSettingsImage.h"
#include "settings/SettingsCatalog.h"
#include "shell/ChildDialog.h"
#include "shell/HelpWindow.h"
#include "shell/Initial.h"
#include "shell/Main.h"
#include "shell/QtMessages.h"
#include "shell/RestoreDiff.h"
#include "shell/RestoreProgress.h"
#include "shell/SettingsFiles.h"
#include "shell/ShellTexts.h"
#include "startup/ComSel.h"
#include "startup/Kidou.h"
#include "update/DlExe.h"
#include "update/UpdateSelection.h"

namespace k58 {
namespace {

// Keeps references to the caller's two lists, so it must not outlive them.
class Renderer {
 public:
  Renderer(const QString& dir, QStringList& written, QStringList& failed)
      : dir_(dir), written_(written), failed_(failed) {}

  // Shows the window if asked, lets it lay itself out and paint, and saves it.
  // A resizable window keeps its size instead of shrinking to its hint.
  void Save(const QString& name, QWidget* window, bool show = true, bool fit = true) {
    // Callers may pass the result of a lookup or an opener unchecked: null is recorded as a
    // failure and the run goes on.
    if (!window) {
      failed_ << name;
      return;
    }
    if (show) window->show();
    if (fit) window->adjustSize();
    // Layout and paint events are only queued by the calls above; without this the grab could
    // catch a half-arranged window.
    QApplication::processEvents();
    const QString path = QDir(dir_).filePath(name + QStringLiteral(".png"));
    // A grab also works on a widget that was never shown, which the callers passing show as false
    // rely on. The written list gets full paths, the failed list bare names.
    if (window->grab().save(path))
      written_ << path;
    else
      failed_ << name;
  }

 private:
  QString dir_;
  QStringList& written_;
  QStringList& failed_;
};

// The boxes are shown, not executed, so none of them blocks the run. Each closes when its owning
// pointer goes: in the loop after every pass, below at the end of the function.
void RenderBoxes(Renderer& out) {
  const std::pair<const char*, StandardBox> boxes[] = {
      {"ShowInputError", StandardBox::InputError},
      {"ShowDataInitError", StandardBox::DataInitError},
      {"ShowAtCommandError", StandardBox::AtCommandError},
      {"ShowFileReadError", StandardBox::FileReadError},
      {"ShowPortError", StandardBox::PortError},
      {"ShowUpdateIncomplete", StandardBox::UpdateIncomplete},
  };
  for (const auto& [name, which] : boxes) {
    auto box = QtMessages::MakeStandardBox(which, 1);
    out.Save(QLatin1String(name), box.get());
  }
  auto save = QtMessages::MakeQuestion(kSaveTitle, kSaveText, Buttons::YesNoCancel);
  out.Save(QStringLiteral("Save_question"), save.get());
  auto restore = QtMessages::MakeQuestion(kRestoreTitle, kRestoreText, Buttons::OkCancel);
  out.Save(QStringLiteral("INIT_F_question"), restore.get());
  auto version = QtMessages::MakeInformation(kVersionTitle, kVersionText);
  out.Save(QStringLiteral("VERSION"), version.get());
  auto confirm = QtMessages::MakeQuestion(
      kConfirmUpdateTitle, ConfirmUpdateText("/home/user/K58V160.BIN", 1.4f), Buttons::OkCancel);
  out.Save(QStringLiteral("DLOAD_question"), confirm.get());
  auto done = QtMessages::MakeInformation(kUpdateDoneTitle, kUpdateDoneText);
  out.Save(QStringLiteral("DLOAD_done"), done.get());
  auto failed = QtMessages::MakeWarning(kUpdateFailedTitle, kUpdateFailedText);
  out.Save(QStringLiteral("DLOAD_failed"), failed.get());
}

// The port selection as a user with a USB-serial cable first meets it: the
// cable found as COM1 but refused for want of the group.
void RenderPortSelection(Renderer& out) {
  FoundDevice cable;
  cable.kind = FoundDevice::Kind::Usb;
  cable.path = "/dev/ttyUSB0";
  cable.stableName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  cable.manufacturer = "FTDI";
  cable.product = "FT232R USB UART";
  cable.serial = "A50285BI";
  cable.vendorId = "0403";
  cable.productId = "6001";
  cable.access = EACCES;
  FoundDevice onBoard;
  onBoard.path = "/dev/ttyS0";
  onBoard.bus = "pnp";
  onBoard.driver = "serial";
  onBoard.ioPort = "0x3f8";
  onBoard.uartType = "16550A";
  onBoard.access = EACCES;
  // The search is answered from these two made-up devices, so the picture does not depend on the
  // ports of the machine. The code below counts on the cable being entry 1 and the on-board port
  // entry 2.
  const RecordedSerialDevices recorded({cable, onBoard});
  const PortTable table = AssignComPorts(PortTable{}, recorded.Find(), recorded);

  PortFailure refused;
  refused.problem = PortProblem::NoPermission;
  refused.mapping = table[1];
  refused.error = EACCES;
  refused.facts.exists = true;
  refused.facts.target = cable.path;
  // A character device that only its owner and group may read and write, which is why a user
  // outside dialout gets EACCES.
  refused.facts.mode = S_IFCHR | 0660;
  refused.facts.owner = "root";
  refused.facts.group = "dialout";
  // The lambda holds its own copy of the table, so the window does not depend on the local
  // variable.
  ComSel comSel(1, refused, PortOverview{[table] { return table; }, {}});
  out.Save(QStringLiteral("ComSel"), &comSel);
  comSel.close();

  // The on-board port's own faults: a speed it cannot run at, a handshake
  // that lets nothing out.
  PortFailure slow;
  slow.problem = PortProblem::NoAnswer;
  slow.mapping = table[2];
  slow.refusedSpeeds = {230400};
  ComSel speeds(2, slow, PortOverview{[table] { return table; }, {}});
  out.Save(QStringLiteral("ComSel-speeds"), &speeds);
  speeds.close();
  // Keeps the mapping and the refused speed of the case before; only the problem differs.
  PortFailure held = slow;
  held.problem = PortProblem::Held;
  ComSel handshake(2, held, PortOverview{[table] { return table; }, {}});
  out.Save(QStringLiteral("ComSel-held"), &handshake);
  handshake.close();
}

// A backup of the adapter's settings with the first few options another way,
// to show what a restore would change.
Backup SampleBackup(const SettingsImage& image) {
  Backup sample;
  sample.image = image;
  sample.ati3 = image.Ati3;
  sample.date = "2025-01-02T03:04:05+0900";
  int changed = 0;
  for (const EntryPlace& place : EntryPlaces()) {
    // Registers that the read-out does not fill for this ROM version are left out of present, so
    // the sample claims no value for them.
    if (!ReadOutFills(place.reg, image.RomVersion)) continue;
    sample.present.emplace_back(place.reg);
    // Text and addresses have no list of choices to switch between. Of the rest, only entries with
    // a group and at least two values are changed, four at most.
    const bool option = place.kind != EntryKind::Text && place.kind != EntryKind::Address;
    if (changed < 4 && option && place.group && place.values.size() > 1) {
      // A reference into the copy, so the session's own image stays as it was read.
      std::int16_t& value = sample.image.Int(place.reg);
      // Takes the first listed value, or the last if the first is already set. With values 0, 1, 2
      // a 0 becomes 2, and a 1 or 2 becomes 0, so the result differs and is still a listed value.
      value = static_cast<std::int16_t>(value == *place.values.begin() ? *place.values.rbegin()
                                                                       : *place.values.begin());
      ++changed;
    }
  }
  return sample;
}

// The file menu opened, what a restore from a file would change, and the
// restore halfway through.
void RenderFileMenu(Renderer& out, Main& main) {
  auto* menu = main.findChild<QMenu*>(QStringLiteral("FILE"));
  // popup returns at once, where exec would wait for a choice. The point is the left edge of the
  // window, just below the menu bar.
  if (menu) menu->popup(main.mapToGlobal(QPoint(0, main.menuBar()->height())));
  // The popup is already on screen at its own size, so it is neither shown nor resized. A missing
  // menu is recorded as failed.
  out.Save(QStringLiteral("FILE_menu"), menu, false, false);
  if (menu) menu->hide();
  const Backup sample = SampleBackup(main.Context().session.image);
  RestoreDiff differences(main.Context().session.image, sample,
                          "/home/user/Documents/k58ta-20250102-0304.json", &main);
  out.Save(QStringLiteral("RestoreDiff"), &differences, true, false);
  differences.close();
  // Rendered without showing: showing it would start sending.
  RestoreProgress progress(main.Context(), sample, &main);
  // Sets the display by hand, since no transfer runs to move it.
  progress.ShowProgress(51, 100);
  out.Save(QStringLiteral("RestoreProgress"), &progress, false, false);
}

// The history windows over half a year of a small office's readings, the
// charges cleared at each month's end, kept where the screenshots' history is.
void RenderHistory(Renderer& out, Main& main) {
  AppContext& ctx = main.Context();
  // Without a history nothing is rendered, and nothing is added to the failed list either.
  if (!ctx.history) return;
  // The same adapter key is used to store the readings and to open the windows, so both mean the
  // same record.
  const WindowHistory history{*ctx.history, AdapterOf(ctx.session)};
  std::vector<history::ChargeReading> readings;
  for (int month = 7; month <= 12; ++month) {
    const std::string day = "2026-" + std::string(month < 10 ? "0" : "") + std::to_string(month);
    // The factor runs from 2 to 5 with the month, so the months differ: for a base of 60, July (7
    // % 4 + 2 = 5) gives 300 and August (0 + 2 = 2) gives 120.
    const auto yen = [&](int base) { return std::to_string(base * (month % 4 + 2)); };
    readings.push_back({day + "-15T12:00:00+09:00", {"40", "10", "30"}, {yen(60), yen(340), yen(90)}, 0});
    // The second reading of a month has higher bases than the first, as charges add up, and
    // carries the cleared mark, so the next month starts low again.
    readings.push_back({day + "-28T18:00:00+09:00", {"40", "10", "30"}, {yen(120), yen(700), yen(150)},
                        history::kAllPortsCleared});
  }
  ctx.history->Keep(history.adapter, readings,
                    {{"2026-12-28T18:00:00+09:00",
                      {"01 12/01 09:15:02 TEL1 OUT 0312345678", "02 12/01 10:00:00 TEL2 IN  0611112222",
                       "03 12/02 08:00:00 DATA OUT 0312340000"},
                      true}});
  KakinRireki charges(history, ctx.messages, &main);
  out.Save(QStringLiteral("KakinRireki"), &charges, true, false);
  charges.close();
  KousinRireki log(history, ctx.messages, &main);
  out.Save(QStringLiteral("KousinRireki"), &log, true, false);
  log.close();
}

// Saved under the dialog's form name; fallback names a dialog that failed to open.
void RenderDialog(Renderer& out, Main& main, const QString& fallback, const DialogOpener& open) {
  // May return null; the name then comes from fallback, and Save records the failure.
  ChildDialog* dialog = open(main.Context(), &main);
  if (dialog) dialog->OpenAtParent();
  // OpenAtParent has already shown the dialog, so Save only fits and grabs it.
  out.Save(dialog ? dialog->objectName() : fallback, dialog, false);
  if (dialog) {
    // Resets the shared session flag before closing, so that a dialog still marked as busy does
    // not pass that state on to the next one.
    main.Context().session.AdapterBusy = false;
    dialog->close();
    QApplication::processEvents();
  }
}

}  // namespace

void PrintedMessages::Show(StandardBox box, int portNumber) {
  std::fprintf(stderr, "%s: %s\n", kStandardBoxTitle, StandardBoxText(box, portNumber).c_str());
}

// The chosen answer is printed with the question, so the output shows how the run went on. The
// buttons offered make no difference.
Answer PrintedMessages::Ask(const std::string& title, const std::string& text, Buttons) {
  std::fprintf(stderr, "%s: %s -> Cancel\n", title.c_str(), text.c_str());
  return Answer::Cancel;
}

void PrintedMessages::Inform(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

// Entries are appended to failed, which is not emptied first. If the folder cannot be made, the
// run still goes through and each save fails by itself.
QStringList RenderScreenshots(Main& main, HelpWindow& help, const QString& dir,
                              QStringList& failed) {
  QStringList written;
  QDir().mkpath(dir);
  Renderer out(dir, written, failed);

  out.Save(QStringLiteral("Main"), &main);
  Kidou kidou;
  out.Save(QStringLiteral("KIDOU"), &kidou);
  kidou.close();
  RenderPortSelection(out);
  // Rendered without showing: showing it would start the reset.
  Initial initial(main.Context(), &main);
  out.Save(QStringLiteral("INITIAL"), &initial, false);
  // Likewise, as it looks halfway through a transfer.
  DlExe transfer(main.Context(), QString(), &main);
  // The text has to be set before the grab, as no transfer runs to supply it.
  transfer.ShowProgress(" 51");
  out.Save(QStringLiteral("DL_EXE"), &transfer, false, false);
  RenderBoxes(out);
  RenderFileMenu(out, main);
  help.ShowContext(1);
  // ShowContext has to come first to bring up a page; the window then keeps its own size.
  out.Save(QStringLiteral("HelpViewer"), help.Window(), false, false);
  help.Quit();

  for (const auto& [button, open] : main.Dialogs()) RenderDialog(out, main, button, open);
  // Here the nested dialogs get the main window as parent, not the dialog they are normally opened
  // from.
  for (const NestedDialog& nested : NestedDialogs())
    RenderDialog(out, main, nested.name, nested.open);
  // Comes last because it writes sample readings into the history; the dialogs rendered above do
  // not see them.
  RenderHistory(out, main);
  return written;
}

}  // namespace k58
