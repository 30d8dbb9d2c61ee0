#include "ui/shell/building_blocks.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/shell/looks.h"
#include "ui/shell/scrollable_frame.h"
#include "ui/shell/wheel_target.h"

namespace {

// White box styled through a property, so callers stay free to name their frames.
void style_white(QWidget* widget, const char* property, bool bordered) {
  widget->setProperty(property, true);
  widget->setAttribute(Qt::WA_StyledBackground, true);
  widget->setStyleSheet(QStringLiteral("*[%1=\"true\"] { background: white; %2}")
                            .arg(QLatin1String(property),
                                 bordered ? QStringLiteral("border: 1px solid #d2d6de; ") : QString()));
}

}  // namespace

QWidget* setup_scrollable_frame(QWidget* parent) {
  auto* area = new ScrollableFrame(parent);
  if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) {
    box->addWidget(area, 1);
  } else if (parent->layout()) {
    parent->layout()->addWidget(area);
  } else {
    auto* fill = new QVBoxLayout(parent);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(area);
  }
  WheelTarget::set(area);
  return area->inner();
}

std::pair<QFrame*, QWidget*> build_panel(QWidget* parent, const QString& title, const QString& color) {
  auto* panel = new QFrame(parent);
  style_white(panel, "panel_frame", true);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);  // the styled border already insets the contents
  column->setSpacing(0);

  auto* strip = new QLabel(title);
  strip->setObjectName(QStringLiteral("panel_title"));
  strip->setFont(helvetica(10, true));
  strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  strip->setStyleSheet(QStringLiteral("color: white; background: %1; padding: 5px 10px;").arg(color));
  column->addWidget(strip);

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("panel_content"));
  style_white(content, "panel_content", false);
  content->setContentsMargins(15, 15, 15, 15);
  column->addWidget(content, 1);
  return {panel, content};
}

std::pair<QFrame*, QWidget*> render_field(QWidget* parent, const QString& label_text, FieldKind kind,
                                          const QStringList& values) {
  auto* field = new QFrame(parent);
  style_white(field, "field_frame", false);
  auto* column = new QVBoxLayout(field);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* label = new QLabel(label_text);
  label->setObjectName(QStringLiteral("field_label"));
  label->setFont(helvetica(10, true));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setStyleSheet(QStringLiteral("color: #4b5563; background: white;"));
  column->addWidget(label);
  column->addSpacing(2);

  QWidget* input = nullptr;
  if (kind == FieldKind::combo) {
    auto* combo = new QComboBox;
    combo->setEditable(false);
    combo->setMinimumContentsLength(20);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->addItems(values);
    combo->setCurrentIndex(values.isEmpty() ? -1 : 0);
    input = combo;
  } else {
    auto* entry = new QLineEdit;
    entry->setMinimumWidth(entry_width(entry, 22));
    input = entry;
  }
  input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  column->addWidget(input);
  return {field, input};
}

QPushButton* make_themed_button(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setProperty("themed", true);
  return button;
}

int text_width(const QWidget* widget, int chars) {
  return QFontMetrics(widget->font()).averageCharWidth() * chars;
}

int entry_width(QLineEdit* entry, int chars) {
  entry->ensurePolished();  // the theme's font and padding count in the width asked for
  // An entry's size hint is 17 "x" wide plus its padding and frame; that remainder is the overhead.
  const int overhead =
      entry->sizeHint().width() - entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 17;
  return text_width(entry, chars) + std::max(0, overhead);
}
