/*
 * Builds a menu from two tables joined by button name: one places the buttons, the other says
 * which window a button creates. A click looks up its name and runs the matching opener, whose
 * constructor may talk to the adapter before the window is shown. While that lasts the menu is
 * disabled and refuses to close, because OpenChild is still running in it.
 */
#include "display/Dsp_Main.h"

#include <QCloseEvent>
#include <QPushButton>

#include "display/DisplayWidgets.h"
#include "display/Dsp_Inf.h"
#include "display/Kakin.h"
#include "display/Kousin.h"
#include "shell/Fonts.h"

namespace k58 {
namespace {

struct MenuButton {
  const char* name;
  const char* caption;
  QRect place;
};

// Buttons are created in this order, which is also Qt's default tab order: 通信料金, 戻る, 通信記録, 製品情報.
// Rearranging rows changes how the keyboard walks the menu.
const MenuButton kButtons[] = {
    {"Command2", "通信料金", {40, 136, 217, 33}},
    {"Command4", "戻る", {296, 136, 217, 33}},
    {"Command3", "通信記録", {40, 184, 217, 33}},
    {"Command1", "製品情報", {40, 232, 217, 33}},
};

// The names must match those in kButtons: a button without a row here is wired to close the menu,
// as Command4 "戻る" is.
const DisplayWindow kDisplays[] = {
    {"Command2", "Kakin",
     [](AppContext& ctx, QWidget* parent) -> ChildDialog* { return new Kakin(ctx, parent); }},
    {"Command3", "Kousin",
     [](AppContext& ctx, QWidget* parent) -> ChildDialog* { return new Kousin(ctx, parent); }},
    {"Command1", "Dsp_Inf",
     [](AppContext& ctx, QWidget* parent) -> ChildDialog* { return new Dsp_Inf(ctx, parent); }},
};

const DisplayWindow* DisplayOf(const QString& buttonName) {
  for (const DisplayWindow& d : kDisplays)
    if (buttonName == QLatin1String(d.button)) return &d;
  return nullptr;
}

}  // namespace

// The span refers to a static table, so it and pointers into it stay valid for the whole run.
std::span<const DisplayWindow> DisplayWindows() { return kDisplays; }

Dsp_Main::Dsp_Main(AppContext& ctx, QWidget* parentWindow)
    : ChildDialog(ctx, parentWindow, QStringLiteral("Dsp_Main"), QStringLiteral("各種データ表示"),
                  6, QStringLiteral("HELP_DSP_MAIN"), /*guardClose=*/false) {
  QWidget* client = display::PrepareClient(*this, "Line1");
  const QFont titleFont = UiFont(kPGothic, 20.25);
  display::AddLabel(client, "Label1", "各種データ表示", {176, 32, 185, 33}, titleFont);
  display::AddLabel(client, "Label2", "選択メニュー", {176, 80, 161, 33}, titleFont);

  const QFont buttonFont = UiFont(kPGothic, 14.25);
  for (const MenuButton& spec : kButtons) {
    QPushButton* button =
        display::AddButton(client, spec.name, spec.caption, spec.place, buttonFont);
    // A QString copy goes into the click handler, which runs long after this loop has ended.
    const QString name = QLatin1String(spec.name);
    if (DisplayOf(name))
      connect(button, &QPushButton::clicked, this, [this, name] { OpenChild(name); });
    else
      connect(button, &QPushButton::clicked, this, &Dsp_Main::close);
  }
}

Dsp_Main::~Dsp_Main() = default;

ChildDialog* Dsp_Main::OpenChild(const QString& buttonName) {
  const DisplayWindow* display = DisplayOf(buttonName);
  if (!display) return nullptr;
  // Loading a display queries the adapter, and the link lets events run
  // between its commands: the menu takes no input meanwhile.
  opening_ = true;
  setEnabled(false);
  // The constructor does the loading, so Kakin and Kousin have their answers, or have shown their
  // error box, before OpenAtParent puts them on screen. Opening_ has to be set by then, as events
  // already run inside this call.
  ChildDialog* child = display->open(Context(), this);
  child->OpenAtParent();
  setEnabled(true);
  opening_ = false;
  return child;
}

void Dsp_Main::closeEvent(QCloseEvent* e) {
  // Disabled while a display loads, the menu ignores its close box too; this
  // also keeps the window alive under the running OpenChild.
  if (opening_) {
    e->ignore();
    return;
  }
  ChildDialog::closeEvent(e);
}

}  // namespace k58
