#include "ui/shell/nav_item.h"
#include "ui/shell/looks.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

struct Colours {
  const char* item;  // item frame and inner area
  const char* strip;
  const char* icon;
  const char* text;
};

}  // namespace

NavItem::NavItem(const QString& icon, const QString& text, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("nav_item"));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_StyledBackground, true);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  indicator = new QFrame;
  indicator->setObjectName(QStringLiteral("nav_indicator"));
  indicator->setFixedWidth(4);
  indicator->setAttribute(Qt::WA_StyledBackground, true);
  row->addWidget(indicator);

  inner = new QFrame;
  inner->setObjectName(QStringLiteral("nav_inner"));
  inner->setCursor(Qt::PointingHandCursor);
  inner->setAttribute(Qt::WA_StyledBackground, true);
  row->addWidget(inner, 1);

  auto* content = new QHBoxLayout(inner);
  content->setContentsMargins(12, 10, 12, 10);
  content->setSpacing(0);
  icon_label = new QLabel(icon);
  icon_label->setObjectName(QStringLiteral("nav_icon"));
  icon_label->setFont(helvetica(14));
  content->addWidget(icon_label);
  content->addSpacing(10);
  text_label = new QLabel(text);
  text_label->setObjectName(QStringLiteral("nav_text"));
  text_label->setFont(helvetica(11, true));
  content->addWidget(text_label);
  content->addSpacing(10);
  content->addStretch(1);

  for (QWidget* part :
       {static_cast<QWidget*>(this), static_cast<QWidget*>(indicator), static_cast<QWidget*>(inner),
        static_cast<QWidget*>(icon_label), static_cast<QWidget*>(text_label)})
    part->installEventFilter(this);
  set_look(Look::normal);
}

QString NavItem::text() const { return text_label->text(); }

void NavItem::set_look(Look look) {
  look_ = look;
  Colours colours{"#0f1923", "#0f1923", "#8da4b5", "#8da4b5"};
  if (look == Look::hovered) colours = {"#1e2d3d", nullptr, "#8da4b5", "#8da4b5"};
  if (look == Look::marked) colours = {"#1a3a4a", "#00d4aa", "#00d4aa", "white"};

  setStyleSheet(QStringLiteral("NavItem { background: %1; }").arg(colours.item));
  inner->setStyleSheet(QStringLiteral("QFrame#nav_inner { background: %1; }").arg(colours.item));
  // Hovering leaves the strip as it was.
  if (colours.strip)
    indicator->setStyleSheet(QStringLiteral("QFrame#nav_indicator { background: %1; }").arg(colours.strip));
  icon_label->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(colours.icon, colours.item));
  text_label->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(colours.text, colours.item));
}

bool NavItem::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
      emit hover_on();
      break;
    case QEvent::Leave:
      // Moving from a part to the one around it (label to inner margin) leaves the part and enters
      // nothing, so a part's leave ends the hover only once the item itself is no longer under the
      // pointer; the item's own leave always does.
      if (watched == this || !underMouse()) emit hover_off();
      break;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit pressed();
        // Taken here, so the press does not travel on to the parent part and select twice.
        return true;
      }
      break;
    default:
      break;
  }
  return QFrame::eventFilter(watched, event);
}
