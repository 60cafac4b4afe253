#include "shell/Look.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace k58 {
namespace {

// Past the 3:1 that WCAG asks of a control's edge, for rounding and scaling.
constexpr double kEdgeContrast = 3.8;
// WCAG's 4.5:1 for text, with the same room.
constexpr double kTextContrast = 4.8;

double Luminance(const QColor& c) {
  auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Fusion with an edge around every field that Fusion draws faintly (its
// outline is the window colour a little darker: 1.2:1 on a dark palette).
class EdgedFusion final : public QProxyStyle {
 public:
  EdgedFusion() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool field = element == PE_FrameLineEdit ||
                       (element == PE_Frame && qobject_cast<const QAbstractScrollArea*>(widget));
    if (field) DrawEdge(option, painter);
    // Check boxes and option circles are fields too: Fusion fills them with
    // the field colour, a shade off a dark window.
    if (element == PE_IndicatorCheckBox) DrawEdge(option, painter, false);
    if (element == PE_IndicatorRadioButton) DrawRound(option, painter);
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox || control == CC_SpinBox) DrawEdge(option, painter);
  }

 private:
  static QColor Edge(const QPalette& p) {
    const QColor around = p.color(QPalette::Window);
    return Reaching(around, p.color(QPalette::WindowText), around, kEdgeContrast);
  }

  static void DrawRound(const QStyleOption* option, QPainter* painter) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Edge(option->palette), 1));
    painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
  }

  static void DrawEdge(const QStyleOption* option, QPainter* painter, bool focusLine = true) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Edge(option->palette), 1));
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    if (focusLine && (option->state & QStyle::State_HasFocus)) {
      painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1));
      painter->drawRect(option->rect.adjusted(1, 1, -2, -2));
    }
    painter->restore();
  }
};

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Reaching(const QColor& from, const QColor& to, const QColor& against, double ratio) {
  for (int step = 0; step <= 20; ++step) {
    const QColor c = Mix(from, to, step / 20.0);
    if (ContrastRatio(c, against) >= ratio) return c;
  }
  return to;
}

QColor ReadableLink(const QPalette& palette, QPalette::ColorGroup group) {
  return Reaching(palette.color(group, QPalette::Link), palette.color(group, QPalette::Text),
                  palette.color(group, QPalette::Base), kTextContrast);
}

void DrawInFusionWithDesktopColours() {
  const QPalette desktop = QApplication::palette();
  QApplication::setStyle(new EdgedFusion);
  // Setting a style puts its own colours in place of the desktop's.
  QApplication::setPalette(desktop);
}

}  // namespace k58
