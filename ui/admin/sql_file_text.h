#pragma once
// Reading a script for the preview, done off the user-interface thread: the file's bytes, checked
// as UTF-8, with CR LF, CR and LF each read as one line break, laid into a plain-text document
// that the preview can take over at once.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QTextDocument;
class QThread;

struct SqlFileText {
  std::unique_ptr<QTextDocument> document;  // null when the file could not be read
  QString error;                            // what went wrong, when it could not
  qsizetype line_count = 0;                 // line breaks plus one
};

// Reads `path`; the document belongs to `target_thread` afterwards. Fonts are per thread, so the
// document is built without touching one: the thread that shows it sets its font (which also
// drops anything laid out here). `progress` hears the work done.
SqlFileText read_sql_file(const QString& path, QThread* target_thread,
                          const std::function<void(std::int64_t, std::int64_t)>& progress = {});

// Line breaks plus one, in text whose line breaks are already single "\n".
qsizetype line_count_of(const QString& text);
