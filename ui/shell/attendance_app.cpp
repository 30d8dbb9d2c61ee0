/*
 * Turns the top-level window into the working window: it sizes it, applies the theme, puts a
 * fixed-width sidebar beside a content area and opens the dashboard. One table of screens feeds
 * both the sidebar and the role check. A press on an item reaches handle_nav, which moves the mark
 * and then runs the entry's show method; that method swaps the frame in the content area. The
 * marked item and the shown frame are separate state, so calling a show method directly changes
 * the screen but not the mark.
 */
#include "ui/shell/attendance_app.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "common/dates.h"
#include "ui/admin/data_management_screen.h"
#include "ui/admin/staff_access_screen.h"
#include "ui/attendance/attendance_screen.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/dashboard/reports_screen.h"
#include "ui/fees/fee_billing_screen.h"
#include "ui/fees/invoices_screen.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/nav_item.h"
#include "ui/shell/palette.h"
#include "ui/shell/theme.h"
#include "ui/students/students_screen.h"

namespace {

QLabel* sidebar_label(const QString& text, const QFont& font, const char* colour, const char* background) {
  return make_label(text, font, QLatin1String(colour), QLatin1String(background));
}

QFrame* line(const char* colour, int height) { return make_line(QLatin1String(colour), height); }

// First letter in capitals, the rest in small letters ("admin" -> "Admin", "TEACHER" -> "Teacher").
QString capitalised(const QString& text) {
  if (text.isEmpty()) return text;
  // A character beyond the basic plane takes two UTF-16 units, so a leading surrogate pair is kept
  // whole; cutting after one unit would split it. Text starting with an ordinary letter is cut
  // after 1.
  const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return text.left(first).toUpper() + text.mid(first).toLower();
}

}  // namespace

// root_window must not be null: it is dereferenced from the first lines on. The frames and the
// sidebar have to exist before the first screen is opened, because that screen is placed in
// main_content's layout.
AttendanceApp::AttendanceApp(QMainWindow* root_window, const QString& account_role)
    : QWidget(root_window), root(root_window), role(account_role) {
  setObjectName(QStringLiteral("attendance_app"));

  root->setWindowTitle(QStringLiteral("Orvinta — Premium v3.0"));
  root->setStyleSheet(
      QStringLiteral("QMainWindow { background: %1; }").arg(QLatin1String(palette::dark_base)));

  // The sign-in window fixed the size; the main window stays resizable.
  root->setMinimumSize(0, 0);
  // QWIDGETSIZE_MAX is Qt's default upper bound, so this lifts the limit and does not set a new
  // one.
  root->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  QScreen* screen = root->screen() ? root->screen() : QGuiApplication::primaryScreen();
  // With no screen at all the size falls back to 1366 x 768, so the resize and the minimum below
  // still have numbers to work with.
  const QSize screen_size = screen ? screen->geometry().size() : QSize(1366, 768);
  root->resize(screen_size);
  root->move(0, 0);

  // Two requests for a maximised window; a platform that supports neither just ignores them.
  root->setWindowState(root->windowState() | Qt::WindowMaximized);
  // The handle is null until the native window has been created; then the request above is the
  // only one made.
  if (QWindow* handle = root->windowHandle())
    handle->setWindowStates(handle->windowStates() | Qt::WindowMaximized);

  // The minimum is capped by the screen, so the window can never be forced larger than it: 1920 x
  // 1080 gives 1100 x 680, while 1024 x 600 gives 1024 x 600.
  root->setMinimumSize(std::min(screen_size.width(), 1100), std::min(screen_size.height(), 680));

  setup_styles();

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  sidebar = new QFrame;
  sidebar->setObjectName(QStringLiteral("sidebar"));
  sidebar->setFixedWidth(240);
  sidebar->setAttribute(Qt::WA_StyledBackground, true);
  // The object name in the selector confines the colour to this frame; a bare declaration would
  // pass down to the child widgets too.
  sidebar->setStyleSheet(
      QStringLiteral("QFrame#sidebar { background: %1; }").arg(QLatin1String(palette::dark_base)));
  row->addWidget(sidebar);
  main_content = new QFrame;
  main_content->setObjectName(QStringLiteral("main_content"));
  main_content->setAttribute(Qt::WA_StyledBackground, true);
  main_content->setStyleSheet(QStringLiteral("QFrame#main_content { background: %1; }")
                                  .arg(QLatin1String(palette::content_background)));
  auto* content = new QVBoxLayout(main_content);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  // The sidebar's width is fixed, so the stretch gives the content area all the rest: a 1366 wide
  // window leaves it 1126.
  row->addWidget(main_content, 1);

  build_sidebar();
  _active_btn = nullptr;
  current_frame = nullptr;
  // The main window takes ownership here and disposes of the central widget it held before.
  root->setCentralWidget(this);

  // First screen, opened directly: no item is marked, not even Dashboard.
  show_dashboard();
}

void AttendanceApp::setup_styles() { apply_theme(); }

// Fills the sidebar from top to bottom: brand, menu items, free space, role and date. It may run
// only once per sidebar, since a widget accepts a single top-level layout.
void AttendanceApp::build_sidebar() {
  auto* column = new QVBoxLayout(sidebar);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* brand = new QVBoxLayout;
  brand->setContentsMargins(0, 20, 0, 20);
  brand->setSpacing(0);
  brand->addWidget(line(palette::accent, 3));
  auto* logo = new QHBoxLayout;
  logo->setContentsMargins(18, 18, 18, 18);
  logo->setSpacing(0);
  logo->addWidget(sidebar_label(QStringLiteral("🎓"), helvetica(26), palette::accent, palette::dark_base));
  logo->addSpacing(10);
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  names->addWidget(
      sidebar_label(QStringLiteral("Orvinta"), helvetica(15, true), palette::white, palette::dark_base));
  names->addWidget(
      sidebar_label(QStringLiteral("ORVINTA"), helvetica(7, true), palette::accent, palette::dark_base));
  logo->addLayout(names);
  logo->addStretch(1);
  brand->addLayout(logo);
  column->addLayout(brand);

  auto* separator = new QHBoxLayout;
  separator->setContentsMargins(15, 0, 15, 0);
  separator->addWidget(line(palette::separator, 1));
  column->addLayout(separator);

  auto* caption = sidebar_label(QStringLiteral("MAIN MENU"), helvetica(8, true), palette::dim_on_dark,
                                palette::dark_base);
  caption->setContentsMargins(22, 18, 0, 6);
  column->addWidget(caption);

  // Must exist before the loop below, as create_nav_button appends to it.
  nav_column_ = new QVBoxLayout;
  nav_column_->setContentsMargins(12, 0, 12, 0);
  nav_column_->setSpacing(0);
  column->addLayout(nav_column_);
  nav_buttons.clear();
  for (const ScreenEntry& entry : screen_table()) {
    // Rows the role may not open get no item at all: an admin sees eight, any other role the four
    // that are not admin_only.
    if (entry.admin_only && !is_admin()) continue;
    create_nav_button(QString::fromUtf8(entry.icon), QString::fromUtf8(entry.text),
                      [this, open = entry.open] { (this->*open)(); });
  }
  // Takes up the spare height, which keeps the role and date block at the bottom edge.
  column->addStretch(1);

  auto* bottom = new QFrame;
  bottom->setObjectName(QStringLiteral("sidebar_bottom"));
  bottom->setAttribute(Qt::WA_StyledBackground, true);
  bottom->setStyleSheet(QStringLiteral("QFrame#sidebar_bottom { background: %1; }")
                            .arg(QLatin1String(palette::sidebar_bottom)));
  auto* block = new QVBoxLayout(bottom);
  block->setContentsMargins(0, 14, 0, 14);
  block->setSpacing(0);
  block->addWidget(line(palette::separator, 1));
  block->addSpacing(10);
  const QString icon = is_admin() ? QStringLiteral("👑") : QStringLiteral("📚");
  role_label = sidebar_label(icon + QStringLiteral("  ") + capitalised(role), helvetica(10, true),
                             palette::accent, palette::sidebar_bottom);
  role_label->setObjectName(QStringLiteral("role_label"));
  role_label->setAlignment(Qt::AlignCenter);
  block->addWidget(role_label);
  // Fixed when the window is built.
  date_label = sidebar_label(QString::fromStdString(common::short_date(common::today_local())), helvetica(8),
                             palette::dim_on_dark, palette::sidebar_bottom);
  date_label->setObjectName(QStringLiteral("date_label"));
  date_label->setAlignment(Qt::AlignCenter);
  block->addWidget(date_label);
  column->addWidget(bottom);
}

// Usable only once nav_column_ is set. The 2 pixels above and below each item add up to a gap of 4
// between neighbours.
NavItem* AttendanceApp::create_nav_button(const QString& icon, const QString& text,
                                          std::function<void()> command) {
  auto* item = new NavItem(icon, text, sidebar);
  nav_column_->addSpacing(2);
  nav_column_->addWidget(item);
  nav_column_->addSpacing(2);
  // With this window as the context object, the connections end when either the item or the window
  // is destroyed, so the captured pointers are not used after that.
  connect(item, &NavItem::hover_on, this, guarded(this, [this, item] { hover(item, true); }));
  connect(item, &NavItem::hover_off, this, guarded(this, [this, item] { hover(item, false); }));
  connect(item, &NavItem::pressed, this,
          guarded(this, [this, item, command = std::move(command)] { handle_nav(item, command); }));
  // handle_nav resets the looks through this list; an item left out of it would stay marked after
  // another one is pressed.
  nav_buttons.push_back(item);
  return item;
}

void AttendanceApp::hover(NavItem* item, bool on) {
  // The marked item keeps its look under the pointer.
  if (item == _active_btn) return;
  item->set_look(on ? NavItem::Look::hovered : NavItem::Look::normal);
}

// Marks first and runs the command last, so the mark stays on the item whatever the command does.
// Pressing the marked item again keeps its look but runs the command again, which builds its
// screen afresh.
void AttendanceApp::handle_nav(NavItem* item, const std::function<void()>& command) {
  // Only the items whose look changes are restyled.
  for (NavItem* other : nav_buttons)
    if (other != item) other->set_look(NavItem::Look::normal);
  item->set_look(NavItem::Look::marked);
  // From here on hover() ignores this item, so the pointer leaving it after the click does not
  // wipe out the mark.
  _active_btn = item;
  command();
}

// The order of the rows is the order in the sidebar. Each show method should appear once, because
// may_open decides by the first row that holds it.
const std::vector<AttendanceApp::ScreenEntry>& AttendanceApp::screen_table() {
  static const std::vector<ScreenEntry> table = {
      {"🏠", "Dashboard", false, &AttendanceApp::show_dashboard},
      {"🎓", "Students", false, &AttendanceApp::show_students},
      {"📅", "Attendance", false, &AttendanceApp::show_attendance_matrix},
      {"💰", "Fee Billing", true, &AttendanceApp::show_fees},
      {"🧾", "Invoices", true, &AttendanceApp::show_invoices},
      {"🛡️", "Staff Access", true, &AttendanceApp::show_staff_access},
      {"📂", "Data Mgmt", true, &AttendanceApp::show_data_management},
      {"📊", "Reports", false, &AttendanceApp::show_reports},
  };
  return table;
}

// Finds the row by comparing member pointers. For a role other than admin, show_reports gives true
// and show_fees false; a builder without a row is refused to everyone, admins included.
bool AttendanceApp::may_open(ScreenBuilder builder) const {
  for (const ScreenEntry& entry : screen_table())
    if (entry.open == builder) return !entry.admin_only || is_admin();
  return false;
}

void AttendanceApp::retire_current_frame() {
  if (!current_frame) return;
  main_content->layout()->removeWidget(current_frame);
  // Until the deferred deletion the old frame is still a child of main_content, so it is hidden to
  // keep it from showing beside its successor.
  current_frame->hide();
  current_frame->deleteLater();
  // Cleared at once, so a second call before the deletion finds nothing to retire.
  current_frame = nullptr;
}

// Expects the previous frame to have been retired; otherwise both would share the column. Adding
// it to the layout makes main_content its parent, which gives a screen built without one its
// owner.
void AttendanceApp::install_frame(QWidget* frame) {
  main_content->layout()->addWidget(frame);
  frame->show();
  current_frame = frame;
}

void AttendanceApp::clear_main_content() {
  retire_current_frame();
  auto* frame = new QWidget(main_content);
  frame->setObjectName(QStringLiteral("current_frame"));
  frame->setProperty("screen_frame", true);
  frame->setAttribute(Qt::WA_StyledBackground, true);
  install_frame(frame);
}

void AttendanceApp::show_dashboard() { open_screen<DashboardScreen>(); }
void AttendanceApp::show_students() { open_screen<StudentsScreen>(); }
void AttendanceApp::show_attendance_matrix() { open_screen<AttendanceScreen>(); }
void AttendanceApp::show_reports() { open_screen<ReportsScreen>(); }

// Admin-only screens: whatever calls them, another role gets nothing built.
void AttendanceApp::show_fees() {
  // The check has to come before open_screen, which starts by retiring the shown frame: a refused
  // call thus leaves the present screen untouched.
  if (!may_open(&AttendanceApp::show_fees)) return;
  open_screen<FeeBillingScreen>();
}
void AttendanceApp::show_invoices() {
  if (!may_open(&AttendanceApp::show_invoices)) return;
  open_screen<InvoicesScreen>();
}
void AttendanceApp::show_staff_access() {
  if (!may_open(&AttendanceApp::show_staff_access)) return;
  open_screen<StaffAccessScreen>();
}
void AttendanceApp::show_data_management() {
  // Each check must name its own method, since the row is looked up by it; naming show_reports
  // here would let every role in.
  if (!may_open(&AttendanceApp::show_data_management)) return;
  open_screen<DataManagementScreen>();
}
