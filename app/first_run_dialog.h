#pragma once

#include <QDialog>
#include <optional>

#include "store/schema.h"

class QLineEdit;

// Asked once, when no account exists yet: the initial passwords of "admin" and "teacher".
class FirstRunDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FirstRunDialog(QWidget* parent = nullptr);
  ~FirstRunDialog() override;

  // Checks the four entries; on success keeps the settings and accepts the dialog.
  void submit();
  // The accepted settings; nothing before a successful submit().
  std::optional<store::FirstRunSettings> settings() const { return settings_; }

  QLineEdit* admin_pass = nullptr;
  QLineEdit* admin_again = nullptr;
  QLineEdit* teacher_pass = nullptr;
  QLineEdit* teacher_again = nullptr;

 private:
  std::optional<store::FirstRunSettings> settings_;
};

// Shows the dialog modally; nothing when the user closes it.
std::optional<store::FirstRunSettings> ask_first_run_settings();
