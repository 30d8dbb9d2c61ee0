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
  // Replaces the empty frame left by clear_main_content() with `screen`, which becomes
  // current_frame (same background, fills main_content).
  void set_screen(QWidget* screen);
  // The screen shown now if it is a T, else null.
  template <class T>
  T* shown_screen() const {
    return qobject_cast<T*>(current_frame);
  }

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

  QVBoxLayout* nav_column_ = nullptr;
};
