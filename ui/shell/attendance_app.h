#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class NavItem;
class QFrame;
class QLabel;
class QMainWindow;
class QVBoxLayout;

// The main window, built in the top-level window after a successful sign-in: a sidebar with
// the items the role may open, and a content area showing one screen at a time.
class AttendanceApp : public QWidget {
  Q_OBJECT
 public:
  AttendanceApp(QMainWindow* root, const QString& role);

  bool is_admin() const { return role == QStringLiteral("admin"); }

  // Sets the Fusion style and the one application style sheet.
  void setup_styles();
  NavItem* create_nav_button(const QString& icon, const QString& text, std::function<void()> command);
  // Marks `item` (every other item gets the normal look) and runs `command`.
  void handle_nav(NavItem* item, const std::function<void()>& command);

  // Destroys the shown screen frame with everything in it and creates an empty one
  // (#f4f6f9, filling main_content) as current_frame.
  void clear_main_content();
  // Destroys the shown screen and builds an S straight into the content area as current_frame
  // (S derives from Screen, whose constructor takes this window).
  template <class S>
  S* open_screen() {
    retire_current_frame();
    auto* screen = new S(this);
    install_frame(screen);
    return screen;
  }
  // The screen shown now if it is a T, else null.
  template <class T>
  T* shown_screen() const {
    return qobject_cast<T*>(current_frame);
  }

  using ScreenBuilder = void (AttendanceApp::*)();
  // One row per sidebar item, in sidebar order: the sidebar and the role rule both read it.
  struct ScreenEntry {
    const char* icon;
    const char* text;
    bool admin_only;
    ScreenBuilder open;
  };
  static const std::vector<ScreenEntry>& screen_table();
  // Whether the signed-in role may open the screen `builder` builds.
  bool may_open(ScreenBuilder builder) const;

  // Screen builders. The four admin-only ones build nothing for any other role, whatever
  // path calls them.
  void show_dashboard();
  void show_students();
  void show_attendance_matrix();
  void show_fees();
  void show_invoices();
  void show_staff_access();
  void show_data_management();
  void show_reports();

  QMainWindow* root;
  QString role;
  QFrame* sidebar = nullptr;
  QFrame* main_content = nullptr;
  std::vector<NavItem*> nav_buttons;
  NavItem* _active_btn = nullptr;
  QWidget* current_frame = nullptr;
  QLabel* role_label = nullptr;
  QLabel* date_label = nullptr;

 private:
  void build_sidebar();
  void hover(NavItem* item, bool on);
  // Takes the shown frame out of the content area and deletes it once control is back in the
  // event loop (the call may come from a handler inside that very frame).
  void retire_current_frame();
  void install_frame(QWidget* frame);

  QVBoxLayout* nav_column_ = nullptr;
};
