/*
 * Turns the window left by the sign-in into the main window: it lifts the size limits, applies the
 * style rules, builds the sidebar and shows one screen at a time beside it. A single table of
 * screens drives the style rules, the menu items, the role check and the creation of each screen.
 * A click marks its item, then runs a command that calls open(), which retires the current frame
 * and installs a new one. Screens receive a context that points back to this object, and through
 * it they can ask for navigation or a reload.
 */
#include "ui/main_window/attendance_app.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "common/dates.h"
#include "store/engine/server_setup.h"
#include "ui/admin/admin_style.h"
#include "ui/admin/data_management_screen.h"
#include "ui/admin/staff_access_screen.h"
#include "ui/attendance/attendance_screen.h"
#include "ui/attendance/attendance_style.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/dashboard/dashboard_style.h"
#include "ui/dashboard/reports_screen.h"
#include "ui/fees/fee_billing_screen.h"
#include "ui/fees/fee_billing_style.h"
#include "ui/fees/invoices_screen.h"
#include "ui/fees/invoices_style.h"
#include "ui/main_window/main_window_style.h"
#include "ui/main_window/nav_item.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/busy_pointer.h"
#include "ui/shell/eliding.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/theme.h"
#include "ui/shell/window_cap.h"
#include "ui/students/students_screen.h"
#include "ui/students/students_style.h"

namespace {

QLabel* sidebar_label(const QString& text, const QFont& font, const char* colour, const char* background) {
  return make_label(text, font, QLatin1String(colour), QLatin1String(background));
}

QFrame* line(const char* colour, int height) { return make_line(QLatin1String(colour), height); }

// Gives screens that need only the context a common factory form for the table. The argument given
// to open() is dropped here, which is why Fee Billing has a factory of its own that passes it on.
template <class S>
Screen* make(const ScreenContext& context, const QString&) {
  return new S(context);
}

// First letter in capitals, the rest in small letters ("admin" -> "Admin", "TEACHER" -> "Teacher").
QString capitalised(const QString& text) {
  // An empty text has no first character to look at, so it must leave before at(0).
  if (text.isEmpty()) return text;
  // A character outside the basic Unicode plane takes two UTF-16 units, and both are taken so that
  // the pair is not split between the two halves. An ordinary letter takes one.
  const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return text.left(first).toUpper() + text.mid(first).toLower();
}

// The host of the server in use, or nothing on this PC's file.
QString server_host() {
  // If the store's place cannot be read, the result is the same as for a local file: the sidebar
  // leaves out the server line and the window is still built.
  try {
    const store::StorePlace place = store::current_store();
    return place.on_server ? q(place.host) : QString();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

// The order of the steps matters: the sidebar and content frames must exist before build_sidebar()
// fills the one and the first screen goes into the other. The context receives this object while
// it is still being built, so a screen may keep the pointer from the start.
AttendanceApp::AttendanceApp(QMainWindow* root_window, const QString& account_role, const QString& user)
    : QWidget(root_window), root(root_window), role(account_role), context_{account_role, user, this} {
  setObjectName(QStringLiteral("attendance_app"));

  root->setWindowTitle(QStringLiteral("Orvinta — Premium v3.0"));
  // The window's background comes from the application style sheet from here on.
  root->setStyleSheet(QString());

  // The sign-in window fixed the size; the main window stays resizable.
  root->setMinimumSize(0, 0);
  // QWIDGETSIZE_MAX is Qt's value for no upper limit.
  root->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // A window may have no screen yet, so the primary one is tried next. If that is null as well,
  // 1366 x 768 is assumed below, still cut down to the available area.
  QScreen* screen = root->screen() ? root->screen() : QGuiApplication::primaryScreen();
  // The screen's size, but never past the area windows may take (panels, docks).
  const QRect area = available_area(root);
  const QSize screen_size = (screen ? screen->geometry().size() : QSize(1366, 768)).boundedTo(area.size());
  // Size and position are set before the window is asked to maximise, so where that request is
  // ignored the window still starts at the corner of the free area and fits within it.
  root->resize(screen_size);
  root->move(area.topLeft());

  // Two requests for a maximised window; a platform that supports neither just ignores them.
  root->setWindowState(root->windowState() | Qt::WindowMaximized);
  // The native window handle is null until the window has been created, so this second request is
  // made only when there is one.
  if (QWindow* handle = root->windowHandle())
    handle->setWindowStates(handle->windowStates() | Qt::WindowMaximized);

  // The minimum must not exceed the room there is: 1024 x 600 gives a minimum of 1024 x 600, while
  // 1920 x 1080 gives 1100 x 680.
  root->setMinimumSize(std::min(screen_size.width(), 1100), std::min(screen_size.height(), 680));

  setup_styles();

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  sidebar = new QFrame;
  sidebar->setObjectName(QStringLiteral("sidebar"));
  // The sidebar keeps its width and the content beside it, added with stretch 1, takes up every
  // change of window width.
  sidebar->setFixedWidth(240);
  sidebar->setAttribute(Qt::WA_StyledBackground, true);
  row->addWidget(sidebar);
  main_content = new QFrame;
  main_content->setObjectName(QStringLiteral("main_content"));
  main_content->setAttribute(Qt::WA_StyledBackground, true);
  auto* content = new QVBoxLayout(main_content);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  row->addWidget(main_content, 1);

  build_sidebar();
  // While no item is marked, hover() restyles every item; the first click on the menu sets the
  // mark.
  _active_btn = nullptr;
  current_frame = nullptr;
  // The main window takes ownership of this widget here, and Qt discards the central widget it had
  // before.
  root->setCentralWidget(this);

  // First screen, opened directly: no item is marked, not even Dashboard.
  show_dashboard();
}

// Collects the main window's rules first, then those of the screens in table order, and applies
// them in one call. Duplicates are found by comparing the whole text, so a rules function shared
// by two rows has to return the same text each time.
void AttendanceApp::setup_styles() {
  QStringList rules{main_window_style_rules()};
  for (const ScreenEntry& entry : screen_table()) {
    // A row may come without a rules function; calling a null one would crash.
    if (!entry.style_rules) continue;
    const QString folder = entry.style_rules();
    if (!rules.contains(folder)) rules << folder;  // two screens of one folder give it once
  }
  apply_theme(rules);
}

// Fills the sidebar from top to bottom: brand, caption, menu items, a stretch, then the block with
// role, server and date. The stretch takes the spare height and so holds that block at the lower
// edge.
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
  logo->addWidget(
      sidebar_label(QStringLiteral("🎓"), font_of(TypeRole::brand_icon), palette::accent, palette::dark_base));
  logo->addSpacing(10);
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  names->addWidget(
      sidebar_label(QStringLiteral("Orvinta"), font_of(TypeRole::brand), palette::white, palette::dark_base));
  names->addWidget(
      sidebar_label(QStringLiteral("ORVINTA"), font_of(TypeRole::tag), palette::accent, palette::dark_base));
  logo->addLayout(names);
  logo->addStretch(1);
  brand->addLayout(logo);
  column->addLayout(brand);

  auto* separator = new QHBoxLayout;
  separator->setContentsMargins(15, 0, 15, 0);
  separator->addWidget(line(palette::separator, 1));
  column->addLayout(separator);

  auto* caption = sidebar_label(QStringLiteral("MAIN MENU"), font_of(TypeRole::menu_caption),
                                palette::dim_on_dark, palette::dark_base);
  caption->setContentsMargins(22, 18, 0, 6);
  column->addWidget(caption);

  // Has to exist before the loop below, because create_nav_button() adds its item to this layout.
  nav_column_ = new QVBoxLayout;
  nav_column_->setContentsMargins(12, 0, 12, 0);
  nav_column_->setSpacing(0);
  column->addLayout(nav_column_);
  // handle_nav() and step_focus() work from this list, so it must hold just the items built here.
  nav_buttons.clear();
  for (const ScreenEntry& entry : screen_table()) {
    // Leaves the item out of the menu for other roles. open() checks the same flag again, since a
    // screen can also be asked for without its menu item.
    if (entry.admin_only && !is_admin()) continue;
    // The id is copied into the command, so the command does not depend on the loop's reference
    // when it runs later.
    create_nav_button(QString::fromUtf8(entry.icon), QString::fromUtf8(entry.text),
                      [this, id = entry.id] { open(id); });
  }
  column->addStretch(1);

  auto* bottom = new QFrame;
  bottom->setObjectName(QStringLiteral("sidebar_bottom"));
  bottom->setAttribute(Qt::WA_StyledBackground, true);
  auto* block = new QVBoxLayout(bottom);
  block->setContentsMargins(0, 14, 0, 14);
  block->setSpacing(0);
  block->addWidget(line(palette::separator, 1));
  block->addSpacing(10);
  const QString icon = is_admin() ? QStringLiteral("👑") : QStringLiteral("📚");
  // Who is signed in, beside the role; a long name ends in "…" with the whole line as tooltip.
  QString who = icon + QStringLiteral("  ") + capitalised(role);
  // An empty user name leaves the role alone, with no dangling dot: role "admin" with user "desk1"
  // shows "Admin · desk1", without a user just "Admin".
  if (!context_.user.isEmpty()) who += QStringLiteral(" · ") + context_.user;
  role_label = new ElidingLabel(who);
  role_label->setFont(font_of(TypeRole::label));
  set_colours(role_label, QLatin1String(palette::accent), QLatin1String(palette::sidebar_bottom));
  role_label->setContentsMargins(8, 0, 8, 0);
  role_label->setObjectName(QStringLiteral("role_label"));
  role_label->setAlignment(Qt::AlignCenter);
  block->addWidget(role_label);
  // On a server the desk names it: records saved here are every desk's.
  if (const QString host = server_host(); !host.isEmpty()) {
    auto* server = new ElidingLabel(QStringLiteral("🖧 ") + host);
    server->setFont(font_of(TypeRole::small));
    set_colours(server, QLatin1String(palette::muted_on_dark), QLatin1String(palette::sidebar_bottom));
    server->setContentsMargins(8, 2, 8, 0);
    server->setObjectName(QStringLiteral("server_label"));
    server->setAlignment(Qt::AlignCenter);
    block->addWidget(server);
  }
  // Fixed when the window is built.
  date_label = sidebar_label(q(common::short_date(common::today_local())), font_of(TypeRole::small),
                             palette::dim_on_dark, palette::sidebar_bottom);
  date_label->setObjectName(QStringLiteral("date_label"));
  date_label->setAlignment(Qt::AlignCenter);
  block->addWidget(date_label);
  column->addWidget(bottom);
}

// Creates one menu item and connects its signals to the handlers below. Items are appended in the
// order they are created, and that order is also the one step_focus() moves through.
NavItem* AttendanceApp::create_nav_button(const QString& icon, const QString& text,
                                          std::function<void()> command) {
  auto* item = new NavItem(icon, text, sidebar);
  // Two pixels above and two below give neighbouring items a gap of four.
  nav_column_->addSpacing(2);
  nav_column_->addWidget(item);
  nav_column_->addSpacing(2);
  connect(item, &NavItem::hover_on, this, guarded(this, [this, item] { hover(item, true); }));
  connect(item, &NavItem::hover_off, this, guarded(this, [this, item] { hover(item, false); }));
  // The command is moved into the slot, which owns it for as long as the connection lasts.
  connect(item, &NavItem::pressed, this,
          guarded(this, [this, item, command = std::move(command)] { handle_nav(item, command); }));
  connect(item, &NavItem::step, this, [this, item](int direction) { step_focus(item, direction); });
  nav_buttons.push_back(item);
  return item;
}

void AttendanceApp::step_focus(NavItem* from, int direction) {
  const auto at = std::find(nav_buttons.begin(), nav_buttons.end(), from);
  if (at == nav_buttons.end()) return;
  // The difference of two iterators is signed, so stepping back from the first item gives -1,
  // which the range check can catch; an unsigned index would wrap to a huge number instead.
  const auto index = at - nav_buttons.begin() + direction;
  // The first and the last item stay where they are rather than wrapping round.
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(nav_buttons.size())) return;
  nav_buttons[static_cast<std::size_t>(index)]->setFocus(Qt::TabFocusReason);
}

void AttendanceApp::hover(NavItem* item, bool on) {
  // The marked item keeps its look under the pointer.
  if (item == _active_btn) return;
  item->set_look(on ? NavItem::Look::hovered : NavItem::Look::normal);
}

// The mark is set before the command runs, so the menu already shows the choice while the screen
// is being built. Storing the item in _active_btn is what keeps hover() from resetting its look
// when the pointer leaves.
void AttendanceApp::handle_nav(NavItem* item, const std::function<void()>& command) {
  // Only the items whose look changes are restyled.
  for (NavItem* other : nav_buttons)
    if (other != item) other->set_look(NavItem::Look::normal);
  item->set_look(NavItem::Look::marked);
  _active_btn = item;
  command();
}

// The table is built on the first call and shared from then on. Its row order is the menu order,
// and the true or false in each row says whether the screen is for the admin role only. A new
// screen needs one row here to get its menu item, style rules, role check and factory.
const std::vector<AttendanceApp::ScreenEntry>& AttendanceApp::screen_table() {
  static const std::vector<ScreenEntry> table = {
      {ScreenId::dashboard, "🏠", "Dashboard", false, make<DashboardScreen>, dashboard_style_rules},
      {ScreenId::students, "🎓", "Students", false, make<StudentsScreen>, students_style_rules},
      {ScreenId::attendance, "📅", "Attendance", false, make<AttendanceScreen>, attendance_style_rules},
      {ScreenId::fee_billing, "💰", "Fee Billing", true,
       [](const ScreenContext& context, const QString& reg_no) -> Screen* {
         return new FeeBillingScreen(context, reg_no);
       },
       fee_billing_style_rules},
      {ScreenId::invoices, "🧾", "Invoices", true, make<InvoicesScreen>, invoices_style_rules},
      {ScreenId::staff_access, "🛡️", "Staff Access", true, make<StaffAccessScreen>, admin_style_rules},
      {ScreenId::data_management, "📂", "Data Mgmt", true, make<DataManagementScreen>, admin_style_rules},
      {ScreenId::reports, "📊", "Reports", false, make<ReportsScreen>, dashboard_style_rules},
  };
  return table;
}

// An id without a row in the table is refused, whatever the role.
bool AttendanceApp::may_open(ScreenId id) const {
  for (const ScreenEntry& entry : screen_table())
    if (entry.id == id) return !entry.admin_only || is_admin();
  return false;
}

// Looks the screen up by id and leaves the current one in place when the id is unknown or the role
// does not allow it, because both tests come before anything is taken down.
void AttendanceApp::open(ScreenId id, const QString& argument) {
  for (const ScreenEntry& entry : screen_table()) {
    if (entry.id != id) continue;
    if (entry.admin_only && !is_admin()) return;
    // A screen over a large institute takes a moment to build.
    const BusyPointer busy;
    // The old frame leaves the layout before the new screen is made, so the content area never
    // holds two at once.
    retire_current_frame();
    install_frame(entry.make(context_, argument));
    return;
  }
}

// Reloads the screen only if it is the one on display. The cast gives null when there is no frame
// or when the frame is the plain widget from clear_main_content(), and the request then has no
// effect.
void AttendanceApp::refresh(ScreenId id) {
  auto* shown = qobject_cast<Screen*>(current_frame);
  if (shown && shown->id() == id) shown->refresh();
}

QWidget* AttendanceApp::content_area() { return main_content; }

void AttendanceApp::retire_current_frame() {
  if (!current_frame) return;
  main_content->layout()->removeWidget(current_frame);
  current_frame->hide();
  // Deletion waits for the event loop, because the call may come from a slot of the very screen
  // being retired; deleting it at once would pull the object away under running code. Until then
  // it stays hidden and out of the layout.
  current_frame->deleteLater();
  // Without this reset, refresh() or the next retirement would reach a frame that is about to be
  // deleted.
  current_frame = nullptr;
}

// Adding the frame to the layout also makes main_content its parent, which gives an owner to
// screens that were created without one. The caller must have retired the previous frame, since
// this overwrites the pointer.
void AttendanceApp::install_frame(QWidget* frame) {
  main_content->layout()->addWidget(frame);
  frame->show();
  current_frame = frame;
}

// Replaces the current screen with an empty frame that takes the same place, so current_frame is
// not null afterwards and the next open() retires it like any other.
void AttendanceApp::clear_main_content() {
  retire_current_frame();
  auto* frame = new QWidget(main_content);
  frame->setObjectName(QStringLiteral("current_frame"));
  frame->setProperty("screen_frame", true);
  frame->setAttribute(Qt::WA_StyledBackground, true);
  install_frame(frame);
}
