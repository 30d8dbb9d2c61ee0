#pragma once

#include "ui/shell/screen.h"

class ListView;
class QComboBox;
class QLineEdit;
class QPushButton;

// The Staff Access screen: a form that creates sign-in accounts (always with the role "admin")
// and the list of accounts with a button that removes the selected one.
class StaffAccessScreen : public Screen {
  Q_OBJECT
 public:
  explicit StaffAccessScreen(const ScreenContext& context);

  // Empties `tree`, then lists every account (user name, role) in storage order.
  static void refresh_user_tree(ListView* tree);
  // "REGISTER STAFF": creates the account typed in the form.
  void commit_user();
  // "REMOVE SELECTED ACCESS": removes the first selected account in list order, once confirmed.
  void delete_selected();

 private:
  QLineEdit* username_entry = nullptr;
  QLineEdit* password_entry = nullptr;
  QComboBox* role_combo = nullptr;
  QPushButton* register_btn = nullptr;
  ListView* user_tree = nullptr;
  QPushButton* remove_btn = nullptr;
};
