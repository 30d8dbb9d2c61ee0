#pragma once

#include <QWidget>

#include "ui/shell/screen_context.h"

class QVBoxLayout;

// What every screen is: a frame built straight into the content area (so it is styled once, never
// moved), painted as a screen frame, with one column to fill top to bottom: the header band, then
// the notebook or body. A screen passes data down to its tabs and child windows and hears back
// from them by signal; they never include the screen's header. It reaches other screens only
// through its context's navigator.
//
// A new screen:
//   class FooScreen : public Screen {
//     Q_OBJECT
//    public:
//     explicit FooScreen(const ScreenContext& context);
//   };
//   FooScreen::FooScreen(const ScreenContext& context)
//       : Screen(context, ScreenId::foo, QStringLiteral("foo_screen")) {
//     build_screen_header(column, {QStringLiteral("Foo"), font_of(TypeRole::title)},
//                         QStringLiteral("foo_header"));
//     auto* notebook = build_notebook(column, QStringLiteral("foo_notebook"));
//     add_tab(notebook, QStringLiteral("List"), QStringLiteral("foo_list_tab"),
//             new FooListTab(store::read_foo()));                            // one class per tab
//     add_tab(notebook, QStringLiteral("Add"), QStringLiteral("foo_add_tab"), [this](QWidget* page) {
//       auto* form = new FooForm(page);                                   // built when first shown
//       connect(form, &FooForm::saved, this, guarded(this, [this] { refresh(); }));
//     });
//   }
// then one ScreenId and one line of the main window's screen table.
class Screen : public QWidget {
  Q_OBJECT
 public:
  Screen(const ScreenContext& context, ScreenId id, const QString& name);

  ScreenId id() const { return id_; }
  const ScreenContext& context() const { return context_; }
  Navigator& navigator() const { return *context_.navigator; }

  // Reads the screen's data again (a child window changed it); screens with nothing to reload
  // keep this.
  virtual void refresh() {}

 protected:
  QVBoxLayout* column;

 private:
  ScreenContext context_;
  ScreenId id_;
};
