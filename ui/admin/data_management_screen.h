#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "store/backup.h"
#include "store/safety_copy.h"

#include "ui/shell/screen.h"

class BackgroundWork;
class ElidingLabel;
class QLineEdit;
class MappedTextView;
class QPushButton;
class ServerWindow;

// The Data Management screen: load an SQL script into the database (after a safety copy that
// "↩ UNDO LAST IMPORT" can put back), save a backup of the whole database, and preview the text
// of the file chosen or written. The long work runs on a worker thread behind a progress dialog.
class DataManagementScreen : public Screen {
  Q_OBJECT
 public:
  explicit DataManagementScreen(const ScreenContext& context);
  ~DataManagementScreen() override;

  // "BROWSE": choose a file and show its text in the preview.
  void browse_sql_file();
  // "⬆ IMPORT NOW": check the script named in the path entry, ask with what it will do, then run it
  // after a safety copy.
  void do_import_sql();
  // "⬇ EXPORT DATABASE": write a backup and show it in the preview.
  void do_export_sql();
  // "↩ UNDO LAST IMPORT": put the copy recorded before the last import back in place of the database,
  // after a copy of the database as it is now.
  void undo_last_import();

  // "Connect to a server…": the window that tests and saves a server for the next start.
  void open_server_window();
  // "Use this PC's file": brellin.db again from the next start.
  void use_this_pcs_file();

  // Whether an import, export, restore or file reading is running.
  bool busy() const;

 private:
  // `colour`: a palette name's value (palette.h).
  void _set_status(const QString& text, const char* colour);
  // Shows the backup just written in the preview.
  void _read_back(const QString& path);
  // Enabled only while the last import has a recorded copy and has not been undone.
  void _refresh_undo();
  void _run_import(const QString& path, const std::shared_ptr<store::ScriptCheck>& check);
  // `set_aside`: the line naming the work since the import, or empty.
  void _ask_undo(const store::SafetyCopy& copy, const QString& set_aside);
  // Where the records live now, and what orvinta.ini chooses for the next start.
  void _refresh_store();

  QLineEdit* import_path_var = nullptr;
  MappedTextView* sql_preview = nullptr;
  ElidingLabel* data_status = nullptr;
  QPushButton* browse_btn = nullptr;
  QPushButton* import_btn = nullptr;
  QPushButton* undo_btn = nullptr;
  QPushButton* export_btn = nullptr;
  ElidingLabel* store_where = nullptr;
  ElidingLabel* store_next = nullptr;
  QPushButton* connect_btn = nullptr;
  QPushButton* use_file_btn = nullptr;
  QPointer<ServerWindow> server_window;
  BackgroundWork* work = nullptr;
};
