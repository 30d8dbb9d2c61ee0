#include "ui/main_window/nav_item.h"

#include "ui/shell/building_blocks.h"
#include "ui/shell/palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

// A ring in the accent colour drawn over the inner area while the item has the focus. It lies
// above the labels and takes no pointer events, so it changes neither the layout nor the hover.
class FocusRing : public QWidget {
 public:
  explicit FocusRing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nav_focus_ring"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(QColor(QLatin1String(palette::accent)), 2));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

const char* look_name(NavItem::Look look) {
  switch (look) {
    case NavItem::Look::hovered:
      return "hovered";
    case NavItem::Look::marked:
      return "marked";
    case NavItem::Look::normal:
      break;
  }
  return "normal";
}

// The colours are rules of the application style sheet keyed on this property, so a change of
// look re-polishes five widgets instead of parsing five style sheets.
void show_look(QWidget* widget, const char* look) {
  widget->setProperty("look", QLatin1String(look));
  restyle(widget);
}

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
  icon_label->setFont(font_of(TypeRole::nav_icon));
  content->addWidget(icon_label);
  content->addSpacing(10);
  text_label = new QLabel(text);
  text_label->setObjectName(QStringLiteral("nav_text"));
  text_label->setFont(font_of(TypeRole::button));
  content->addWidget(text_label);
  content->addSpacing(10);
  content->addStretch(1);

  setFocusPolicy(Qt::StrongFocus);
  focus_ring_ = new FocusRing(this);

  for (QWidget* part :
       {static_cast<QWidget*>(this), static_cast<QWidget*>(indicator), static_cast<QWidget*>(inner),
        static_cast<QWidget*>(icon_label), static_cast<QWidget*>(text_label)})
    part->installEventFilter(this);
  set_look(Look::normal);
}

QString NavItem::text() const { return text_label->text(); }

void NavItem::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      emit pressed();
      return;
    case Qt::Key_Up:
      emit step(-1);
      return;
    case Qt::Key_Down:
      emit step(+1);
      return;
    default:
      QFrame::keyPressEvent(event);
  }
}

void NavItem::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  // Only the keyboard's focus is shown: not the focus a click or the window's activation gives.
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
    return;
  focus_ring_->setGeometry(inner->geometry());
  focus_ring_->raise();
  focus_ring_->show();
}

void NavItem::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  focus_ring_->hide();
}

void NavItem::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  focus_ring_->setGeometry(inner->geometry());
}

void NavItem::set_look(Look look) {
  if (styled_ && look == look_) return;
  look_ = look;
  styled_ = true;
  const char* name = look_name(look);
  for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(inner),
                        static_cast<QWidget*>(icon_label), static_cast<QWidget*>(text_label)})
    show_look(part, name);
  // Hovering leaves the strip as it was.
  if (look != Look::hovered) show_look(indicator, name);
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
