#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/shell/screen.h"

class NavItem;
class QFrame;
class QLabel;
class QMainWindow;
class QVBoxLayout;

// The main window, built in the top-level window after a successful sign-in: a sidebar with
// the items the role may open, and a content area showing one screen at a time. It is the
// screens' navigator; they know it only as that.
class AttendanceApp : public QWidget, public Navigator {
  Q_OBJECT
 public:
  AttendanceApp(QMainWindow* root, const QString& role, const QString& user = {});

  bool is_admin() const { return context_.is_admin(); }
  const ScreenContext& context() const { return context_; }

  // Sets the Fusion style and the one application style sheet.
  void setup_styles();
  NavItem* create_nav_button(const QString& icon, const QString& text, std::function<void()> command);
  // Marks `item` (every other item gets the normal look) and runs `command`.
  void handle_nav(NavItem* item, const std::function<void()>& command);

  // Destroys the shown screen frame with everything in it and creates an empty one
  // (screen background, filling main_content) as current_frame.
  void clear_main_content();
  // Destroys the shown screen and builds an S straight into the content area as current_frame,
  // whatever the role (the role rule is open()'s).
  template <class S>
  S* open_screen() {
    retire_current_frame();
    auto* screen = new S(context_);
    install_frame(screen);
    return screen;
  }
  // The screen shown now if it is a T, else null.
  template <class T>
  T* shown_screen() const {
    return qobject_cast<T*>(current_frame);
  }

  // One row per screen, in sidebar order: the sidebar and the role rule both read it.
  using ScreenFactory = Screen* (*)(const ScreenContext& context, const QString& argument);
  struct ScreenEntry {
    ScreenId id;
    const char* icon;
    const char* text;
    bool admin_only;
    ScreenFactory make;
    QString (*style_rules)();  // the folder's rules for the application style sheet, or null
  };
  static const std::vector<ScreenEntry>& screen_table();

  // Navigator: the one place of the role rule. The admin-only screens build nothing for any
  // other role, whatever path asks for them.
  void open(ScreenId id, const QString& argument = {}) override;
  bool may_open(ScreenId id) const override;
  void refresh(ScreenId id) override;
  QWidget* host() override { return this; }
  QWidget* content_area() override;

  // Screen builders, as the sidebar and the quick actions open them.
  void show_dashboard() { open(ScreenId::dashboard); }
  void show_students() { open(ScreenId::students); }
  void show_attendance_matrix() { open(ScreenId::attendance); }
  void show_fees() { open(ScreenId::fee_billing); }
  void show_invoices() { open(ScreenId::invoices); }
  void show_staff_access() { open(ScreenId::staff_access); }
  void show_data_management() { open(ScreenId::data_management); }
  void show_reports() { open(ScreenId::reports); }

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
  // Moves the keyboard focus to the item `direction` places from `from`.
  void step_focus(NavItem* from, int direction);
  // Takes the shown frame out of the content area and deletes it once control is back in the
  // event loop (the call may come from a handler inside that very frame).
  void retire_current_frame();
  void install_frame(QWidget* frame);

  ScreenContext context_;
  QVBoxLayout* nav_column_ = nullptr;
};
