/*
 * Collects the first passwords for the two starting accounts in a modal dialog and hands them to
 * the caller as one optional value. Pressing the button runs submit(), which either warns and
 * leaves the dialog open or stores the settings and accepts. The caller gets its own copy before
 * the dialog is destroyed and its strings are overwritten.
 */
#include "app/first_run_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shell/dialogs.h"
#include "ui/shell/event_guard.h"

namespace {

QLineEdit* masked_entry(const char* name) {
  auto* entry = new QLineEdit;
  entry->setObjectName(QString::fromLatin1(name));
  entry->setEchoMode(QLineEdit::Password);
  return entry;
}

// Overwrites a secret before its memory is given back.
void wipe(std::string& secret) {
  // Writing through volatile keeps the compiler from dropping these stores as dead; clear() comes
  // last because the loop needs the old size.
  volatile char* bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = '\0';
  secret.clear();
}

}  // namespace

FirstRunDialog::FirstRunDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Orvinta — First Start"));
  auto* column = new QVBoxLayout(this);
  auto* intro = new QLabel(QStringLiteral(
      "No sign-in account exists yet.\nChoose the initial passwords of the accounts \"admin\" and "
      "\"teacher\".\nType each one twice."));
  column->addWidget(intro);

  auto* form = new QFormLayout;
  admin_pass = masked_entry("admin_pass");
  admin_again = masked_entry("admin_again");
  teacher_pass = masked_entry("teacher_pass");
  teacher_again = masked_entry("teacher_again");
  form->addRow(QStringLiteral("Password for admin:"), admin_pass);
  form->addRow(QStringLiteral("Repeat it:"), admin_again);
  form->addRow(QStringLiteral("Password for teacher:"), teacher_pass);
  form->addRow(QStringLiteral("Repeat it:"), teacher_again);
  column->addLayout(form);

  auto* create = new QPushButton(QStringLiteral("Create Accounts"));
  create->setObjectName(QStringLiteral("create_btn"));
  create->setDefault(true);
  column->addWidget(create);
  connect(create, &QPushButton::clicked, this, guarded(this, [this] { submit(); }));
}

FirstRunDialog::~FirstRunDialog() {
  // Empty unless a submit() succeeded, so a cancelled dialog has nothing to wipe.
  if (settings_) {
    wipe(settings_->admin_password);
    wipe(settings_->teacher_password);
  }
}

void FirstRunDialog::submit() {
  // Sign-in trims what is typed, so a password is kept the same way or it could never match.
  const QString admin = admin_pass->text().trimmed();
  const QString teacher = teacher_pass->text().trimmed();
  QString problem;
  // Blank entries are caught first: two fields of only spaces both trim to empty and would
  // otherwise count as matching.
  if (admin.isEmpty() || teacher.isEmpty())
    problem = QStringLiteral("Both passwords are required.");
  else if (admin != admin_again->text().trimmed())
    problem = QStringLiteral("The two entries of the admin password do not match.");
  else if (teacher != teacher_again->text().trimmed())
    problem = QStringLiteral("The two entries of the teacher password do not match.");
  if (!problem.isEmpty()) {
    dialogs().warning(this, QStringLiteral("Missing"), problem);
    return;
  }
  // Stored before accept(), so the settings are present once exec() returns Accepted.
  settings_ = store::FirstRunSettings{admin.toStdString(), teacher.toStdString()};
  accept();
}

std::optional<store::FirstRunSettings> ask_first_run_settings() {
  FirstRunDialog dialog;
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Returned by value, so the destructor's wipe does not touch the caller's copy.
  return dialog.settings();
}
