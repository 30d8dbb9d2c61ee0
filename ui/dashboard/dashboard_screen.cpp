#include "ui/dashboard/dashboard_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <exception>

#include "common/dates.h"
#include "ui/dashboard/after_first_paint.h"
#include "ui/dashboard/dashboard_style.h"
#include "ui/dashboard/figure_forms.h"
#include "ui/dashboard/later_figures.h"
#include "ui/dashboard/quick_action_tile.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/chart_pair.h"
#include "ui/shell/delay.h"
#include "ui/shell/early_read.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/fit_label.h"
#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

DashboardScreen::DashboardScreen(const ScreenContext& context)
    : Screen(context, ScreenId::dashboard, QStringLiteral("dashboard_screen")) {
  // The figures are read on a worker while the widgets are built (at many thousand fee entries the
  // sum takes as long as the building), and put in before the first paint; a failed read leaves
  // the frame empty. The same worker then reads the discount total, the students per class and the
  // revenue series, which come in on the turn after the first paint (the charts are drawn only
  // later, by their timer): at many thousand fee entries they take a quarter of a second, which
  // now overlaps the building and the paint instead of holding the window after it.
  reads_ = std::make_unique<EarlyReads<store::DashboardStats, LaterFigures>>(
      [] { return store::get_dashboard_stats(); }, [] { return read_later_figures(); });
  _build();
  // The first figures are put in when the screen is shown, so that styling and laying out its
  // widgets overlap the read; a screen never shown puts them in with the later ones.
  delay(kAfterFirstPaintMs, this, guarded(this, [this] { run_later_read([this] { show_later(); }); }));
}

DashboardScreen::~DashboardScreen() = default;

void DashboardScreen::showEvent(QShowEvent* event) {
  Screen::showEvent(event);
  put_in_first_figures();
}

bool DashboardScreen::put_in_first_figures() {
  if (!reads_) return false;
  if (first_shown_) return true;
  first_shown_ = true;
  try {
    show_figures(reads_->first());
    return true;
  } catch (const std::exception& failure) {
    reads_.reset();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      child->hide();
      child->deleteLater();
    }
    charts_ = nullptr;
    report_unhandled(navigator().host(), QString::fromUtf8(failure.what()));
    return false;
  }
}

void DashboardScreen::show_figures(const store::DashboardStats& stats) {
  paid_ = stats.total_fees;
  students_label_->set_text(count_text(stats.total_students));
  paid_label_->set_text(card_money(paid_));
  rate_label_->set_text(rate_percent(number_of(stats.att_perc)));
}

void DashboardScreen::run_later_read(const std::function<void()>& read) {
  try {
    read();
  } catch (const std::exception& failure) {
    // As when a read fails while building: the empty screen frame.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->deleteLater();
    charts_ = nullptr;
    report_unhandled(navigator().host(), QString::fromUtf8(failure.what()));
  }
}

void DashboardScreen::show_later() {
  if (!put_in_first_figures() || later_shown_ || !charts_) return;
  later_shown_ = true;
  const LaterFigures& later = reads_->later();
  discount_label_->set_text(card_money(later.discount));
  net_label_->set_text(card_money(paid_ - later.discount));
  charts_->set_classes(later.classes);
  charts_->set_revenue(later.revenue);
}

void DashboardScreen::_build() {
  _build_header();
  column->addWidget(make_line(QLatin1String(palette::accent), 2));

  QWidget* inner = setup_scrollable_frame(this);
  auto* inner_column = new QVBoxLayout(inner);
  inner_column->setContentsMargins(0, 0, 0, 0);
  inner_column->setSpacing(0);
  auto* body = new QWidget;
  paint_background(body, QStringLiteral("dashboard_body"), QLatin1String(palette::content_background));
  inner_column->addWidget(body);
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(24, 20, 24, 20);
  rows->setSpacing(0);

  // Each card keeps 5 px on both sides, so neighbours stand 10 px apart.
  auto* cards = new QHBoxLayout;
  cards->setContentsMargins(5, 0, 5, 0);
  cards->setSpacing(10);
  // The first three figures are put in once read, before the first paint; the next two follow the
  // discount total, read right after it.
  const QString pending = QStringLiteral("…");
  students_label_ = _db_kpi_card(cards, QStringLiteral("🎓"), QStringLiteral("Total Students"), pending,
                                 palette::bright_blue, palette::blue_tint);
  paid_label_ = _db_kpi_card(cards, QStringLiteral("💵"), QStringLiteral("Fees Collected"), pending,
                             palette::mint, palette::mint_tint);
  discount_label_ = _db_kpi_card(cards, QStringLiteral("🏷️"), QStringLiteral("Total Discounts"), pending,
                                 palette::orange, palette::orange_tint);
  net_label_ = _db_kpi_card(cards, QStringLiteral("📈"), QStringLiteral("Net Revenue"), pending,
                            palette::purple, palette::purple_tint);
  rate_label_ = _db_kpi_card(cards, QStringLiteral("✅"), QStringLiteral("Attendance Rate"), pending,
                             palette::teal, palette::teal_tint);
  rows->addLayout(cards);
  rows->addSpacing(18);

  charts_ =
      new ChartPair(body, rows,
                    {QStringLiteral("📚 Enrollment by Class"), QLatin1String(palette::bright_blue),
                     QStringLiteral("💰 Monthly Revenue (Rs.)"), QLatin1String(palette::mint), QMargins(), 10},
                    {}, {});
  rows->addSpacing(18);

  auto* caption = make_label(QStringLiteral("⚡ Quick Actions"), font_of(TypeRole::section),
                             QLatin1String(palette::dark_text), QLatin1String(palette::content_background));
  caption->setObjectName(QStringLiteral("quick_actions_caption"));
  rows->addWidget(caption, 0, Qt::AlignLeft);
  rows->addSpacing(12);

  auto* tiles = new QHBoxLayout;
  tiles->setContentsMargins(5, 0, 5, 0);
  tiles->setSpacing(10);
  _quick_action(tiles, QStringLiteral("🎓"), QStringLiteral("Register Student"), ScreenId::students,
                palette::bright_blue);
  _quick_action(tiles, QStringLiteral("📅"), QStringLiteral("Mark Attendance"), ScreenId::attendance,
                palette::violet);
  // The role rule: no way into Fee Billing for anyone but "admin".
  if (navigator().may_open(ScreenId::fee_billing))
    _quick_action(tiles, QStringLiteral("💰"), QStringLiteral("Collect Fee"), ScreenId::fee_billing,
                  palette::mint);
  _quick_action(tiles, QStringLiteral("📊"), QStringLiteral("View Reports"), ScreenId::reports,
                palette::orange);
  rows->addLayout(tiles);
}

void DashboardScreen::draw_charts() {
  run_later_read([this] { show_later(); });
  if (charts_) charts_->draw();
}

void DashboardScreen::_build_header() {
  HeaderLook look{QStringLiteral("Admin Dashboard"),
                  font_of(TypeRole::title),
                  QLatin1String(palette::white),
                  QLatin1String(palette::dark_base),
                  72,
                  QMargins(0, 0, 0, 0)};
  const ScreenHeader header = build_screen_header(column, look, QStringLiteral("dashboard_header"));

  // The title and the greeting stack in the left block; the clock stands alone at the right.
  auto* left = new QVBoxLayout;
  left->setContentsMargins(28, 14, 28, 14);
  left->setSpacing(0);
  header.row->removeWidget(header.title);
  left->addWidget(header.title, 0, Qt::AlignLeft);
  const common::LocalDateTime now = common::now_local();
  auto* greeting_label = make_label(
      QStringLiteral("Welcome back! Today is ") + QString::fromStdString(common::long_date(now.date)),
      font_of(TypeRole::caption), QLatin1String(palette::dim_on_dark), QLatin1String(palette::dark_base));
  greeting_label->setObjectName(QStringLiteral("greeting_label"));
  left->addWidget(greeting_label, 0, Qt::AlignLeft);
  header.row->insertLayout(0, left);

  auto* right = new QVBoxLayout;
  right->setContentsMargins(22, 16, 22, 16);
  // The time of building; it stays as it is while the screen is shown.
  auto* clock_label = make_label(QString::fromStdString(common::time_12h(now)), font_of(TypeRole::title),
                                 QLatin1String(palette::accent), QLatin1String(palette::dark_base));
  clock_label->setObjectName(QStringLiteral("clock_label"));
  right->addWidget(clock_label);
  header.row->addLayout(right);
}

FitLabel* DashboardScreen::_db_kpi_card(QBoxLayout* parent, const QString& icon, const QString& label,
                                        const QString& value, const char* color, const char* bg) {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("kpi_card"));
  card->setAttribute(Qt::WA_StyledBackground, true);
  card->setProperty("tone", tone_of(color));  // background and border: dashboard_style_rules()
  // The row is shared equally, whatever the texts ask; the texts fit themselves to the card.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* inside = new QVBoxLayout(card);
  inside->setContentsMargins(16, 14, 16, 14);  // inside the border
  inside->setSpacing(0);
  const QString colour = QLatin1String(color);
  const QString background = QLatin1String(bg);
  auto* icon_label = make_label(icon, font_of(TypeRole::icon), colour, background);
  icon_label->setObjectName(QStringLiteral("kpi_icon"));
  auto* value_label = make_fit_label(value, font_of(TypeRole::figure), colour, background);
  value_label->setObjectName(QStringLiteral("kpi_value"));
  auto* caption =
      make_fit_label(label, font_of(TypeRole::caption), QLatin1String(palette::caption_grey), background);
  caption->setObjectName(QStringLiteral("kpi_label"));
  inside->addWidget(icon_label, 0, Qt::AlignLeft);
  inside->addSpacing(8);
  inside->addWidget(value_label, 0, Qt::AlignLeft);
  inside->addSpacing(2);
  inside->addWidget(caption, 0, Qt::AlignLeft);
  parent->addWidget(card, 1);
  return value_label;
}

QuickActionTile* DashboardScreen::_quick_action(QBoxLayout* parent, const QString& icon, const QString& label,
                                                ScreenId target, const char* color) {
  auto* tile = new QuickActionTile(icon, label, color);
  Navigator* nav = &navigator();
  // Opened through the navigator, not the sidebar, so the marked item stays.
  connect(tile, &QuickActionTile::activated, nav->host(),
          guarded(nav->host(), [nav, target] { nav->open(target); }));
  parent->addWidget(tile, 1);
  return tile;
}
