/*
 * Builds the widgets that screens are put together from and gives them their colours. A colour is
 * first looked up with palette::name_of: a named one becomes a property that the application style
 * sheet matches, an unnamed one becomes a style sheet on the widget itself. A visible widget is
 * restyled after such a property change, because Qt does not re-evaluate property selectors by
 * itself. Several builders return widgets without a parent, which get one when the caller puts
 * them into a widget's layout. Notebooks carry two behaviours of their own: tabs that tighten when
 * space runs out, and pages filled on first showing.
 */
#include "ui/shell/building_blocks.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

#include "common/text_forms.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/scrollable_frame.h"
#include "ui/shell/type_scale.h"
#include "ui/shell/wheel_target.h"

namespace {

// White box styled through a property of the application style sheet, so callers stay free to
// name their frames.
void style_white(QWidget* widget, const char* property) {
  widget->setProperty(property, true);
  // A plain QWidget does not draw a style sheet background unless this attribute is set.
  widget->setAttribute(Qt::WA_StyledBackground, true);
}

// Paddings the style sheet has a rule for (theme.cpp).
constexpr int kMaxButtonPadding = 12;

}  // namespace

// Both colours take the same route: if either one is unnamed, both go into the widget's own style
// sheet. With a named text colour and an empty background, the bg property keeps whatever value it
// had.
void set_colours(QWidget* widget, const QString& colour, const QString& background) {
  // The names are read after the temporary std::string is gone, so name_of must not return a
  // pointer into its argument.
  const char* fg = palette::name_of(colour.toStdString());
  const char* bg = background.isEmpty() ? nullptr : palette::name_of(background.toStdString());
  if (fg && (bg || background.isEmpty())) {
    widget->setProperty("fg", QLatin1String(fg));
    if (bg) widget->setProperty("bg", QLatin1String(bg));
    // A widget that has not been shown yet is polished on its first show and picks up the
    // properties then.
    if (widget->isVisible()) restyle(widget);
    return;
  }
  // A colour the palette does not name yet.
  widget->setStyleSheet(background.isEmpty()
                            ? QStringLiteral("color: %1;").arg(colour)
                            : QStringLiteral("color: %1; background: %2;").arg(colour, background));
}

// Unpolishing first makes the style drop the rules it had matched for the widget, so that
// polishing matches them again with the new property values.
void restyle(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

// In the fallback the name is pasted into an id selector, so it must be a valid style sheet
// identifier, without spaces.
void paint_background(QWidget* widget, const QString& name, const QString& colour) {
  widget->setObjectName(name);
  widget->setAttribute(Qt::WA_StyledBackground, true);
  if (const char* bg = palette::name_of(colour.toStdString())) {
    widget->setProperty("bg", QLatin1String(bg));
    if (widget->isVisible()) restyle(widget);
  } else {
    widget->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(name, colour));
  }
}

QLabel* make_label(const QString& text, const QFont& font, const QString& colour, const QString& background) {
  auto* label = new QLabel(text);
  label->setFont(font);
  set_colours(label, colour, background);
  return label;
}

// The style sheet route needs a named background and a padding from 0 to 12. A padding of 8 on a
// named colour sets pad to 8, while 14 gives the button a style sheet of its own with 14 px above
// and below. That fallback also spells out the disabled colours, since the button has no look
// property for the shared rules to match.
QPushButton* padded_button(const QString& text, const QFont& font, const QString& background,
                           int vertical_padding) {
  auto* button = new QPushButton(text);
  button->setFont(font);
  button->setCursor(Qt::PointingHandCursor);
  const char* bg = palette::name_of(background.toStdString());
  if (bg && vertical_padding >= 0 && vertical_padding <= kMaxButtonPadding) {
    button->setProperty("look", QStringLiteral("plain"));
    button->setProperty("pad", vertical_padding);
    set_colours(button, QLatin1String(palette::white), background);
    return button;
  }
  // A colour the palette does not name yet.
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: white; background: %1; border: none; padding: %2px 12px; }"
                     "QPushButton:disabled { color: %3; background: %4; }")
          .arg(background)
          .arg(vertical_padding)
          .arg(QLatin1String(palette::disabled_text), QLatin1String(palette::disabled_background)));
  return button;
}

// Text and background must both be named for the shared "plain" look. No pad property is set here,
// which leaves the padding to that look's own rule; the fallback states 6 px and 12 px itself.
QPushButton* make_button(const QString& text, const QFont& font, const QString& colour,
                         const QString& background) {
  auto* button = new QPushButton(text);
  button->setFont(font);
  button->setCursor(Qt::PointingHandCursor);
  const char* fg = palette::name_of(colour.toStdString());
  const char* bg = palette::name_of(background.toStdString());
  if (fg && bg) {
    button->setProperty("look", QStringLiteral("plain"));
    set_colours(button, colour, background);
    return button;
  }
  // A colour the palette does not name yet.
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; background: %2; border: none; padding: 6px 12px; }"
                     "QPushButton:disabled { color: %3; background: %4; }")
          .arg(colour, background, QLatin1String(palette::disabled_text),
               QLatin1String(palette::disabled_background)));
  return button;
}

QFrame* make_card(const QString& name) {
  auto* frame = new QFrame;
  frame->setObjectName(name);
  style_white(frame, "card");
  return frame;
}

QLabel* field_label(const QString& text) {
  auto* label = make_label(text, font_of(TypeRole::label), QLatin1String(palette::black),
                           QLatin1String(palette::white));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

// Only the height is fixed, so the strip takes its width from the layout it is put in.
QFrame* make_line(const QString& colour, int height) {
  auto* strip = new QFrame;
  strip->setObjectName(QStringLiteral("line"));
  strip->setFixedHeight(height);
  paint_background(strip, QStringLiteral("line"), colour);
  return strip;
}

QString trimmed(const QString& text) { return QString::fromStdString(trimmed_utf8(text)); }

// Both trimming functions end in common::trim, so a text loses the same characters whichever
// string type the caller asks for.
std::string trimmed_utf8(const QString& text) { return common::trim(text.toStdString()); }

// The frame's height is fixed, so the margins are taken out of it: the default 80 px with 20 px
// above and below leaves 40 px for the title row.
ScreenHeader build_screen_header(QBoxLayout* column, const HeaderLook& look, const QString& name) {
  ScreenHeader header;
  header.frame = new QFrame;
  paint_background(header.frame, name, look.background);
  header.frame->setFixedHeight(look.height);
  header.row = new QHBoxLayout(header.frame);
  header.row->setContentsMargins(look.margins);
  header.row->setSpacing(0);
  header.title = make_label(look.title, look.font, look.title_colour, look.background);
  header.title->setObjectName(name + QStringLiteral("_title"));
  header.row->addWidget(header.title);
  // Widgets the caller adds to the row later come after this stretch and so sit at the right edge.
  header.row->addStretch(1);
  column->addWidget(header.frame);
  return header;
}

namespace {

// Tabs that do not fit their notebook side by side would hide the last ones behind scroll arrows: the
// tab bar then draws its tabs with less room beside their titles, and with the usual room again once
// the notebook is wide enough.
class TabFit : public QObject {
 public:
  // Being a child of the notebook, the filter lives exactly as long as the pointer it keeps.
  explicit TabFit(QTabWidget* notebook) : QObject(notebook), notebook_(notebook) {
    notebook->installEventFilter(this);
  }

  // Decides from the width the tabs would need with their usual room, whatever they are drawn with
  // now. Measuring the tight widths as they are would make the bar flip back and forth between the
  // two looks.
  void fit() {
    QTabBar* bar = notebook_->tabBar();
    const bool tight = bar->property("tight").toBool();
    int wanted = 0;
    for (int i = 0; i < bar->count(); ++i) wanted += bar->tabRect(i).width();
    // Tight tabs are each 2 * (20 - 8) = 24 px narrower than usual. Five tight tabs of 90 px
    // measure 450, and adding 120 gives 570: a 500 px notebook stays tight, a 600 px one goes back
    // to the usual room.
    if (tight) wanted += bar->count() * 2 * (kTabSide - kTightTabSide);
    const bool needed = wanted > notebook_->width();
    // Restyling happens only when the answer changes, not on every resize.
    if (needed == tight) return;
    bar->setProperty("tight", needed);
    restyle(bar);
    // The bar keeps the tabs' sizes it laid out until its style is said to have changed.
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(bar, &changed);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == notebook_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) fit();
    // The event is only observed; returning true would keep it from the notebook.
    return false;
  }

 private:
  QTabWidget* notebook_;
};

}  // namespace

QTabWidget* build_notebook(QBoxLayout* column, const QString& name, QMargins margins) {
  auto* notebook = new QTabWidget;
  notebook->setObjectName(name);
  // Not leaked: the notebook owns it as its parent.
  new TabFit(notebook);
  auto* holder = new QVBoxLayout;
  holder->setContentsMargins(margins);
  holder->setSpacing(0);
  holder->addWidget(notebook);
  column->addLayout(holder, 1);
  return notebook;
}

// Without `fill` the page stays empty for the caller to lay out, which is how the template
// overload uses it.
QWidget* add_tab(QTabWidget* notebook, const QString& title, const QString& name,
                 std::function<void(QWidget*)> fill) {
  auto* page = new QWidget;
  paint_background(page, name, QLatin1String(palette::screen_background));
  notebook->addTab(page, title);
  if (fill) {
    // Built once, when the page first becomes the current one (also if it already is).
    auto pending = std::make_shared<std::function<void(QWidget*)>>(std::move(fill));
    // This closure is copied into the connection below, and both copies share `pending`, so
    // whichever runs first uses up the work for both.
    auto build = [page, pending] {
      if (!*pending) return;
      // The work is taken out before it runs, so a tab change caused by the filling itself cannot
      // start it a second time. If it throws, it is not tried again.
      const auto run = std::exchange(*pending, {});
      run(page);
    };
    // The page is the connection's context, so removing and deleting the page ends it. The page is
    // compared by pointer, since its index can shift when other tabs are added or removed.
    QObject::connect(notebook, &QTabWidget::currentChanged, page, [notebook, page, build](int) {
      if (notebook->currentWidget() == page) run_guarded(page, build);
    });
    // The first tab becomes current inside addTab, before the connection exists, so its signal is
    // missed and the page is built here. An exception from this call reaches the caller of
    // add_tab.
    if (notebook->currentWidget() == page) build();
  }
  return page;
}

// The page must not have a layout yet, because Qt refuses to install a second one.
QWidget* fill_page(QWidget* page, QWidget* content) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(content);
  return content;
}

// A box layout gives the area its spare space through the stretch, another kind of layout places
// it by its own rule, and a parent without a layout gets one that the area fills edge to edge.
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
  style_white(panel, "panel_frame");
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);  // the styled border already insets the contents
  column->setSpacing(0);

  auto* strip = new QLabel(title);
  strip->setObjectName(QStringLiteral("panel_title"));
  strip->setFont(font_of(TypeRole::label));
  strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  strip->setProperty("look", QStringLiteral("panel_title"));
  set_colours(strip, QLatin1String(palette::white), color);
  column->addWidget(strip);

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("panel_content"));
  style_white(content, "panel_content");
  // These are the widget's margins, not a layout's, so Qt adds them to the margins of whatever
  // layout the caller installs.
  content->setContentsMargins(15, 15, 15, 15);
  column->addWidget(content, 1);
  return {panel, content};
}

std::pair<QFrame*, QWidget*> render_field(QWidget* parent, const QString& label_text, FieldKind kind,
                                          const QStringList& values) {
  auto* field = new QFrame(parent);
  style_white(field, "field_frame");
  auto* column = new QVBoxLayout(field);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* label = new QLabel(label_text);
  label->setObjectName(QStringLiteral("field_label"));
  label->setFont(font_of(TypeRole::label));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  set_colours(label, QLatin1String(palette::label_grey), QLatin1String(palette::white));
  column->addWidget(label);
  column->addSpacing(2);

  QWidget* input = nullptr;
  if (kind == FieldKind::combo) {
    auto* combo = new QComboBox;
    combo->setEditable(false);
    combo->setMinimumContentsLength(20);
    // The width follows the 20 characters set above, not the longest value, so long entries cannot
    // stretch the form.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->addItems(values);
    // Index -1 means no selection, which shows an empty box when there are no values.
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

// An estimate for proportional fonts: at an average of 7 px, 22 characters give 154 px, though a
// text of wide letters needs more.
int text_width(const QWidget* widget, int chars) {
  return QFontMetrics(widget->font()).averageCharWidth() * chars;
}

int entry_width(QLineEdit* entry, int chars) {
  entry->ensurePolished();  // the theme's font and padding count in the width asked for
  // An entry's size hint is 17 "x" wide plus its padding and frame; that remainder is the overhead.
  const int overhead =
      entry->sizeHint().width() - entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 17;
  // With an "x" 8 px wide and a size hint of 150, the overhead is 150 - 136 = 14; 22 characters
  // averaging 7 px then ask for 154 + 14 = 168 px.
  return text_width(entry, chars) + std::max(0, overhead);
}
