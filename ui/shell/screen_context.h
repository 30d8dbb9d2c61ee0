#pragma once
// What a screen knows of the program around it: who signed in, and a navigator to ask for
// another screen. The main window implements the navigator; screens never see the main window.

#include <QString>

class QWidget;

// The eight screens, in sidebar order.
enum class ScreenId {
  dashboard,
  students,
  attendance,
  fee_billing,
  invoices,
  staff_access,
  data_management,
  reports
};

class Navigator {
 public:
  virtual ~Navigator() = default;
  // Shows the screen `id`, built afresh, with `argument` for the screens that take one (Fee
  // Billing: the registration number to load). Does nothing when the signed-in role may not open
  // it. The sidebar's mark stays where it is.
  virtual void open(ScreenId id, const QString& argument = {}) = 0;
  // The role rule: whether the signed-in role may open `id`.
  virtual bool may_open(ScreenId id) const = 0;
  // Asks the screen shown now to read its data again, if it is `id` (a child window saved).
  virtual void refresh(ScreenId id) = 0;
  // The widget that outlives every screen: parent of child windows that may stay open after their
  // screen is replaced, and context of work deferred past the screen's life.
  virtual QWidget* host() = 0;
  // Where screens are built.
  virtual QWidget* content_area() = 0;
};

struct ScreenContext {
  QString role;  // the signed-in account's role text
  QString user;  // the signed-in user name
  Navigator* navigator = nullptr;

  bool is_admin() const { return role == QStringLiteral("admin"); }
};
