#pragma once

#include <QString>
#include <memory>

#include "ui/shell/screen.h"

class BackgroundWork;
class QLabel;
class QLineEdit;
class MappedTextView;
class QPushButton;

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
  // "⬆ IMPORT NOW": run the script named in the path entry, after a safety copy.
  void do_import_sql();
  // "⬇ EXPORT DATABASE": write a backup and show it in the preview.
  void do_export_sql();
  // "↩ UNDO LAST IMPORT": put the newest safety copy back in place of the database.
  void undo_last_import();

  // Whether an import, export, restore or file reading is running.
  bool busy() const;

  QLineEdit* import_path_var = nullptr;
  MappedTextView* sql_preview = nullptr;
  QLabel* data_status = nullptr;
  QPushButton* browse_btn = nullptr;
  QPushButton* import_btn = nullptr;
  QPushButton* undo_btn = nullptr;
  QPushButton* export_btn = nullptr;
  BackgroundWork* work = nullptr;

 private:
  void _set_status(const QString& text, const char* colour);
  // Shows the backup just written in the preview.
  void _read_back(const QString& path);
  // Enabled only while a safety copy exists.
  void _refresh_undo();
};
