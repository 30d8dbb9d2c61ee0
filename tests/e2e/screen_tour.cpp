// Walks the program on a real X display and saves a picture of every screen, every tab of it and
// the windows and questions a user meets there, for looking at each screen at the display's size:
//   screen_tour FOLDER USER PASSWORD
// Run it in a folder whose brellin.db was written by `sample_institute --long-names`; it signs in
// by typing into the sign-in window, as a user does. The pictures are FOLDER/NN_name.png, the whole
// screen each, taken once the screen has stopped changing (delayed charts drawn). Questions are
// shown as the real boxes and answered No; nothing is changed in the records.
// Exit status 0 when every picture was saved, 1 otherwise (the reason on standard error).

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/startup.h"
#include "ui/main_window/attendance_app.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/list_view.h"
#include "ui/shell/login_screen.h"
#include "ui/shell/message_box.h"

namespace {

class Failed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void wait(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

class Camera {
 public:
  explicit Camera(const QString& folder) : folder_(folder) {
    if (!QDir().mkpath(folder)) throw Failed("cannot make " + folder.toStdString());
  }

  // Waits at least a second, then until two grabs in a row are the same, and saves the screen.
  void shoot(const QString& name) {
    // The pointer rests on the empty foot of the sidebar, so nothing on the picture is hovered.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCursor::setPos(screen.left() + 120, screen.bottom() - 120);
    wait(1000);
    QImage before = grab();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      wait(300);
      QImage now = grab();
      if (now == before) break;
      if (clock.elapsed() > 20000) throw Failed("the screen did not settle for " + name.toStdString());
      before = std::move(now);
    }
    const QString file =
        QStringLiteral("%1/%2_%3.png").arg(folder_).arg(++count_, 2, 10, QLatin1Char('0')).arg(name);
    if (!before.save(file, "PNG")) throw Failed("cannot write " + file.toStdString());
    std::printf("  %s\n", file.toLocal8Bit().constData());
    std::fflush(stdout);
  }

 private:
  static QImage grab() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

  QString folder_;
  int count_ = 0;
};

// The real boxes, shown without blocking so they can be photographed, then closed; every question
// is answered No. File choosers and the desktop's opener are never shown.
class PhotographedDialogs final : public DialogService {
 public:
  explicit PhotographedDialogs(Camera& camera) : camera_(camera) {}
  QString next_name = QStringLiteral("box");

  void info(QWidget* parent, const QString& title, const QString& text) override {
    show(QMessageBox::Information, parent, title, text, QMessageBox::Ok);
  }
  void warning(QWidget* parent, const QString& title, const QString& text) override {
    show(QMessageBox::Warning, parent, title, text, QMessageBox::Ok);
  }
  void error(QWidget* parent, const QString& title, const QString& text) override {
    show(QMessageBox::Critical, parent, title, text, QMessageBox::Ok);
  }
  bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
    show(QMessageBox::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No);
    return false;
  }
  bool ask_yes_no_default_no(QWidget* parent, const QString& title, const QString& text) override {
    show(QMessageBox::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return false;
  }
  QString open_file(QWidget*, const QString&, const QString&) override { return {}; }
  QString save_file(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  bool open_with_default_app(const QString&) override { return false; }

 private:
  void show(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
    const std::unique_ptr<QMessageBox> box = make_message_box(icon, parent, title, text, buttons);
    if (default_button != QMessageBox::NoButton) box->setDefaultButton(default_button);
    box->setWindowModality(Qt::NonModal);
    box->show();
    camera_.shoot(next_name);
    box->close();
  }

  Camera& camera_;
};

class Tour {
 public:
  Tour(QMainWindow& root, Camera& camera, PhotographedDialogs& boxes)
      : root_(root), camera_(camera), boxes_(boxes) {}

  void sign_in(const QString& user, const QString& password) {
    camera_.shoot(QStringLiteral("sign_in"));
    find<QLineEdit>(&root_, "user_ent")->setText(user);
    find<QLineEdit>(&root_, "pass_ent")->setText(password);
    find<QAbstractButton>(&root_, "login_btn")->click();
    QElapsedTimer clock;
    clock.start();
    while (!(app_ = root_.findChild<AttendanceApp*>())) {
      if (clock.elapsed() > 20000) throw Failed("the main window did not appear after signing in");
      wait(50);
    }
  }

  void walk() {
    open(ScreenId::dashboard, "dashboard");

    open(ScreenId::students, "students");
    type(screen(), "search_var", QStringLiteral("REG03"));
    click(screen(), "search_btn");
    select(screen(), "student_tree", QStringLiteral("REG031"));
    camera_.shoot(QStringLiteral("students_long_names"));
    click(screen(), "edit_btn");
    camera_.shoot(QStringLiteral("students_edit"));
    close_child_windows();
    boxes_.next_name = QStringLiteral("students_delete_question");
    click(screen(), "delete_btn");
    tabs("students");

    open(ScreenId::attendance, "attendance");
    type(screen(), "today_search", QStringLiteral("REG03"));
    click(screen(), "today_search_btn");
    click(screen(), "filter_btn");
    type(screen(), "report_reg_ent", QStringLiteral("REG031"));
    click(screen(), "view_report_btn");
    click(screen(), "summary_load_btn");
    tabs("attendance");

    open(ScreenId::fee_billing, "fee_billing_devanagari", QStringLiteral("REG031"));
    open(ScreenId::fee_billing, "fee_billing_latin", QStringLiteral("REG032"));
    tabs("fee_billing");

    open(ScreenId::invoices, "invoices");
    select(screen(), "inv_tree", QStringLiteral("REG032"));
    click(screen(), "view_btn");
    camera_.shoot(QStringLiteral("invoices_preview"));
    close_child_windows();
    click(screen(), "manual_btn");
    camera_.shoot(QStringLiteral("invoices_manual"));
    close_child_windows();

    open(ScreenId::staff_access, "staff_access");
    select(screen(), "user_tree", QStringLiteral("front desk"));
    boxes_.next_name = QStringLiteral("staff_access_remove_question");
    click(screen(), "remove_btn");

    open(ScreenId::data_management, "data_management");

    open(ScreenId::reports, "reports");
    tabs("reports");
  }

 private:
  template <class T>
  static T* find(QWidget* within, const char* name) {
    T* found = within->findChild<T*>(QLatin1String(name));
    if (!found) throw Failed(std::string("no widget named ") + name);
    return found;
  }

  QWidget* screen() const { return app_->current_frame; }

  void open(ScreenId id, const char* name, const QString& argument = {}) {
    app_->open(id, argument);
    camera_.shoot(QLatin1String(name));
  }

  static void type(QWidget* within, const char* name, const QString& text) {
    find<QLineEdit>(within, name)->setText(text);
  }
  static void click(QWidget* within, const char* name) {
    find<QAbstractButton>(within, name)->click();
    wait(200);
  }
  // Selects the first row whose first column starts with `start`, and scrolls to it.
  static void select(QWidget* within, const char* name, const QString& start) {
    auto* list = find<ListView>(within, name);
    wait(300);  // rows that arrive after the first paint
    for (int row = 0; row < list->row_count(); ++row) {
      for (int column = 0; column < 2; ++column) {
        if (!list->cell(row, column).startsWith(start)) continue;
        list->select_rows({row});
        list->scrollTo(list->model()->index(row, 0));
        return;
      }
    }
    throw Failed(std::string("no row of ") + name + " starts with " + start.toStdString());
  }

  // Every other tab of every notebook of the shown screen, left to right.
  void tabs(const char* screen_name) {
    for (QTabWidget* notebook : screen()->findChildren<QTabWidget*>()) {
      for (int i = 1; i < notebook->count(); ++i) {
        notebook->setCurrentIndex(i);
        const QString page = notebook->widget(i)->objectName();
        camera_.shoot(QStringLiteral("%1_%2").arg(QLatin1String(screen_name),
                                                  page.isEmpty() ? QString::number(i) : page));
      }
    }
  }

  void close_child_windows() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != &root_ && window->isVisible()) window->close();
    wait(100);
  }

  QMainWindow& root_;
  Camera& camera_;
  PhotographedDialogs& boxes_;
  AttendanceApp* app_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: screen_tour FOLDER USER PASSWORD\n");
    return 2;
  }
  int count = 1;
  OrvintaApplication app(count, argv);
  try {
    if (prepare_database() != Prepared::ready) throw Failed("the database could not be prepared");
    Camera camera(QString::fromLocal8Bit(argv[1]));
    auto boxes = std::make_unique<PhotographedDialogs>(camera);
    PhotographedDialogs& shown_boxes = *boxes;
    set_dialogs(std::move(boxes));
    QMainWindow root;
    root.setWindowTitle(QStringLiteral("Orvinta"));
    new LoginScreen(&root, start_app);
    root.show();
    Tour tour(root, camera, shown_boxes);
    tour.sign_in(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tour.walk();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screen_tour: %s\n", e.what());
    return 1;
  }
  return 0;
}
