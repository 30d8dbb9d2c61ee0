#pragma once

#include <QWidget>

class AttendanceApp;
class QVBoxLayout;

// What every screen is: a frame built straight into the main window's content area (so it is
// styled once, never moved), painted as a screen frame, with one column to fill top to bottom:
// the header band, then the notebook or body. A screen passes data down to its tabs and child
// windows and hears back from them by signal; they never include the screen's header.
//
// A new screen:
//   class FooScreen : public Screen {
//     Q_OBJECT
//    public:
//     explicit FooScreen(AttendanceApp* app);
//   };
//   FooScreen::FooScreen(AttendanceApp* app) : Screen(app, QStringLiteral("foo_screen")) {
//     build_screen_header(column, {QStringLiteral("Foo"), helvetica(24, true), palette::dark_text},
//                         QStringLiteral("foo_header"));
//     auto* notebook = build_notebook(column, QStringLiteral("foo_notebook"));
//     auto* list = new FooListTab(store::read_foo());                     // one class per tab
//     notebook->addTab(list, QStringLiteral("List"));
//     add_tab(notebook, QStringLiteral("Add"), QStringLiteral("foo_add_tab"), [this](QWidget* page) {
//       auto* form = new FooForm(page);                                   // built when first shown
//       connect(form, &FooForm::saved, this, guarded(this, [this] { ... }));
//     });
//   }
// and in AttendanceApp: one row of the screen table and `void show_foo() { open_screen<FooScreen>(); }`.
class Screen : public QWidget {
  Q_OBJECT
 public:
  Screen(AttendanceApp* app, const QString& name);

  AttendanceApp* app;

 protected:
  QVBoxLayout* column;
};
