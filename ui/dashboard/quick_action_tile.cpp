#include "ui/dashboard/quick_action_tile.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/dashboard/dashboard_style.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/fit_label.h"
#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

QuickActionTile::QuickActionTile(const QString& icon, const QString& label, const char* tile_color,
                                 QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("quick_action"));
  setAttribute(Qt::WA_StyledBackground, true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // the row is shared equally
  setFocusPolicy(Qt::StrongFocus);
  setProperty("tone", tone_of(tile_color));  // background: dashboard_style_rules()
  const QString color = QLatin1String(tile_color);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 14, 18, 14);
  column->setSpacing(6);
  icon_label_ = make_label(icon, font_of(TypeRole::icon_large), QLatin1String(palette::white), color);
  icon_label_->setObjectName(QStringLiteral("quick_action_icon"));
  icon_label_->setAlignment(Qt::AlignCenter);
  text_label_ = make_fit_label(label, font_of(TypeRole::label), QLatin1String(palette::white), color);
  text_label_->setObjectName(QStringLiteral("quick_action_label"));
  text_label_->setAlignment(Qt::AlignCenter);
  column->addWidget(icon_label_, 0, Qt::AlignHCenter);
  column->addWidget(text_label_, 0, Qt::AlignHCenter);
  icon_label_->installEventFilter(this);
  text_label_->installEventFilter(this);
}

void QuickActionTile::set_bordered(bool on) {
  if (on == bordered_) return;
  bordered_ = on;
  update();
}

void QuickActionTile::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  if (ringed_) {
    // Inside the hover border, so both can show at once.
    QPen ring(Qt::white, 2, Qt::DotLine);
    painter.setPen(ring);
    painter.drawRect(QRectF(rect()).adjusted(5, 5, -5, -5));
  }
  if (!bordered_) return;
  // Drawn over the tile's edge, so showing it moves nothing inside the tile.
  painter.fillRect(QRect(0, 0, width(), 2), Qt::white);
  painter.fillRect(QRect(0, height() - 2, width(), 2), Qt::white);
  painter.fillRect(QRect(0, 0, 2, height()), Qt::white);
  painter.fillRect(QRect(width() - 2, 0, 2, height()), Qt::white);
}

void QuickActionTile::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  set_bordered(true);
}

void QuickActionTile::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  set_bordered(false);
}

void QuickActionTile::mousePressEvent(QMouseEvent* event) {
  // Presses on the icon and the label come here too: labels pass them on to their parent.
  if (event->button() == Qt::LeftButton) {
    event->accept();
    emit activated();
    return;
  }
  QFrame::mousePressEvent(event);
}

void QuickActionTile::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      event->accept();
      emit activated();
      return;
    default:
      QFrame::keyPressEvent(event);
  }
}

void QuickActionTile::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  // The window handing its focus to the first tile at start shows nothing: only a user moving it.
  const Qt::FocusReason reason = event->reason();
  ringed_ =
      reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
  update();
}

void QuickActionTile::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  ringed_ = false;
  update();
}

bool QuickActionTile::eventFilter(QObject* watched, QEvent* event) {
  if (watched == icon_label_ || watched == text_label_) {
    if (event->type() == QEvent::Enter) {
      set_bordered(false);
    } else if (event->type() == QEvent::Leave) {
      // Back onto the tile's own surface, unless the pointer left the tile as well (the tile's
      // own leave follows and takes the border away).
      set_bordered(underMouse());
    }
  }
  return QFrame::eventFilter(watched, event);
}
