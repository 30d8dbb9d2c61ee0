#pragma once

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QString>
#include <functional>
#include <future>
#include <vector>

class QMainWindow;

// A backstop under the per-slot guard: nothing thrown may cross Qt's event loop.
class OrvintaApplication : public QApplication {
 public:
  OrvintaApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The program's icon from its SVG: its sizes drawn into images (on any thread), the icon made of
// them (needs the application object), and both at once.
std::vector<QImage> program_icon_images();
QIcon program_icon(const std::vector<QImage>& images);
QIcon program_icon();

// Builds the main window in `root` for the signed-in account.
void start_app(QMainWindow* root, const QString& role, const QString& user);

enum class Prepared { ready, cancelled, failed };

// The part of preparing the database that needs no window: opens (or creates) the file and, when it
// has accounts, completes it. Gives whether the first-run passwords must still be asked for; throws
// what the store throws.
bool prepare_database_without_window();

// Prepares the database, asking for the first-run passwords when no account exists. `head_start`,
// when given, is prepare_database_without_window() already under way on another thread;
// `before_window` is called before the first-run window or an error box is shown.
// `cancelled`: the user closed the first-run window; `failed`: the reason has been shown and
// written to standard error. Either way start-up ends.
Prepared prepare_database(std::future<bool>* head_start = nullptr,
                          const std::function<void()>& before_window = {});

// The whole program: database, the one top-level window with the sign-in window, event loop.
int run_app(const char* program_name);
