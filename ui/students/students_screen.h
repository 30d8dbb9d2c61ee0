#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/read_session.h"
#include "ui/shell/screen.h"

class ListView;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RegistrationForm;

// The Students screen: the searchable list with edit and delete, and the registration form
// on its second tab. Built afresh on every visit; its handles live only as long as it does.
class StudentsScreen : public Screen {
  Q_OBJECT
 public:
  explicit StudentsScreen(const ScreenContext& context);

  // Empties the list and refills it for the trimmed search text.
  void do_student_search();
  void refresh() override { do_student_search(); }
  // Opens an edit window for the topmost selected student.
  void open_edit_student_dialog();
  // Deletes the topmost selected student after confirmation.
  void handle_delete_student();
  // Opens Fee Billing for the exact registration number of the topmost selected student.
  void jump_to_fee_billing();
  // Fills the "Quick Registration" tab (when it is first shown).
  void build_student_registration(QWidget* parent);

 private:
  // Appends the page of the search `query` after the row `after`, `after_ms` later on the event
  // loop, unless a newer search (or a refresh) has replaced the list meanwhile.
  void list_next_page(std::string query, std::int64_t after, std::size_t rows, std::uint64_t search,
                      int after_ms);

  // Counts the searches listed, so that pages of an older one are dropped.
  std::uint64_t searches = 0;
  // The connection the pages of the search being listed share; none once the last is in.
  std::unique_ptr<store::ReadSession> pages;
  QTabWidget* notebook = nullptr;
  QWidget* search_tab = nullptr;
  QWidget* registration_tab = nullptr;
  QLineEdit* search_var = nullptr;
  // "➕ ADD FEE TO SELECTED": admin only; null (never built) for any other role.
  QPushButton* fee_btn = nullptr;
  ListView* student_tree = nullptr;
  // Null until the "Quick Registration" tab is first shown.
  RegistrationForm* registration = nullptr;
};
