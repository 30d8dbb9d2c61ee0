/*
 * Builds the screen that imports and exports the records as SQL files, undoes the last import and
 * shows where the records live. A click handler returns at once while work or a preview load is
 * running; otherwise it asks what it must on the user-interface thread and hands the long part to
 * the one BackgroundWork. Results travel in shared pointers that the job fills and the completion
 * callback reads. That callback sets the status line and may start the next step, so an import
 * goes through check, question, safety copy and import. The database card only concerns the choice
 * for the next start.
 */
#include "ui/admin/data_management_screen.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/dates.h"
#include "store/backup.h"
#include "store/connection.h"
#include "store/engine/server_setup.h"
#include "store/safety_copy.h"
#include "ui/admin/admin_widgets.h"
#include "ui/admin/background_work.h"
#include "ui/admin/mapped_text_view.h"
#include "ui/admin/server_window.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/eliding.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/type_scale.h"

namespace {

// Account names as the file gives them, each in quotes, with line breaks and other invisible or
// reordering characters shown as codes: a crafted name cannot pass for lines of the summary.
QString names(const std::vector<std::string>& list) {
  QStringList out;
  for (const std::string& name : list) {
    QString shown;
    for (const QChar c : q(name)) {
      const auto kind = c.category();
      if (kind == QChar::Other_Control || kind == QChar::Other_Format || kind == QChar::Separator_Line ||
          kind == QChar::Separator_Paragraph)
        shown += QStringLiteral("\\u") +
                 QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
      else
        shown += c;
    }
    out << QLatin1Char('"') + shown + QLatin1Char('"');
  }
  return out.join(QStringLiteral(", "));
}

// What the checking pass found, in lines below the question.
QString import_summary(const store::ScriptCheck& check) {
  QStringList lines;
  // Summed over each table, even one that gets no line of its own because its row count is zero. A
  // count of 1 reads "1 row", a count of 3 reads "3 rows".
  std::int64_t replaced = 0;
  for (const store::TableChanges& table : check.tables) {
    replaced += table.replaced;
    if (table.rows > 0)
      lines << QStringLiteral("%1: %2 %3 inserted or replaced")
                   .arg(q(table.table))
                   .arg(table.rows)
                   .arg(table.rows == 1 ? "row" : "rows");
  }
  // Has to stand before the next line is added, since an empty list is taken to mean that no table
  // had rows.
  if (lines.isEmpty()) lines << QStringLiteral("It inserts or replaces no rows.");
  lines << QStringLiteral("Existing rows it replaces: %1").arg(replaced);
  // Needs all three to be empty: with only the unlisted count set, the summary must not say that
  // no account is touched.
  if (check.accounts_added.empty() && check.accounts_changed.empty() && check.accounts_not_listed == 0)
    lines << QStringLiteral("Accounts it adds or changes: none");
  if (!check.accounts_added.empty())
    lines << QStringLiteral("Accounts it adds: %1").arg(names(check.accounts_added));
  if (!check.accounts_changed.empty())
    lines << QStringLiteral("Accounts it changes: %1").arg(names(check.accounts_changed));
  if (check.accounts_not_listed > 0)
    lines << QStringLiteral("… and %1 more accounts").arg(check.accounts_not_listed);
  // Counted apart from the inserted rows, so a table may appear both here and above.
  for (const store::TableChanges& table : check.tables)
    if (table.other_statements > 0)
      lines << QStringLiteral("%1: %2 more statements that change or delete rows")
                   .arg(q(table.table))
                   .arg(table.other_statements);
  return lines.join(QLatin1Char('\n'));
}

QLabel* card_title(const QString& text) {
  return make_label(text, font_of(TypeRole::band_title), QLatin1String(palette::dark_text));
}

// A wrapping caption whose size is settled once, from the text given here. A longer text set later
// would not make the label grow.
QLabel* card_text(const QString& text) {
  auto* label = make_label(text, font_of(TypeRole::body), QLatin1String(palette::caption_grey));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Wrapped at 350 px. The height is fixed from that width: nested layouts do not ask a wrapping
  // label for its height at the width they give it.
  const int width = std::min(350, QFontMetrics(label->font()).horizontalAdvance(text) + 1);
  // A text measuring 200 px gets 201 px; one measuring 520 px is held to 350 px and wraps.
  label->setFixedWidth(width);
  // Word wrap has to be on by now, as the height asked for is that of the wrapped lines.
  label->setFixedHeight(label->heightForWidth(width));
  return label;
}

}  // namespace

// Lays out header, cards, database row, preview and status line from top to bottom, then connects
// the buttons and fills in the stored state. The work object can be made before any of this,
// because it looks up the owner's window only when its first job starts, by which time the screen
// has been placed in it.
DataManagementScreen::DataManagementScreen(const ScreenContext& context)
    : Screen(context, ScreenId::data_management, QStringLiteral("data_management_screen")),
      work(new BackgroundWork(this)) {
  build_screen_header(
      column,
      {QStringLiteral("📂 DATA MANAGEMENT — Import & Export"), font_of(TypeRole::title),
       QLatin1String(palette::white), QLatin1String(palette::slate), 70, QMargins(30, 15, 30, 15)},
      QStringLiteral("data_header"));

  auto* body = new QWidget;
  paint_background(body, QStringLiteral("data_body"), QLatin1String(palette::screen_background));
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(30, 30, 30, 30);
  // No automatic spacing here or in the cards' columns: gaps come from addSpacing, so a widget put
  // in between needs a gap of its own.
  rows->setSpacing(0);
  // The layout also gives the parentless body its parent, and with it an owner; the cards and
  // labels below are adopted in the same way.
  column->addWidget(body, 1);

  // The two cards, each as wide as it needs plus an equal share of the spare width.
  auto* cards = new QHBoxLayout;
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(20);
  rows->addLayout(cards);
  rows->addSpacing(20);

  QFrame* import_card = make_card(QStringLiteral("import_card"));
  auto* in = new QVBoxLayout(import_card);
  in->setContentsMargins(25, 25, 25, 25);
  in->setSpacing(0);
  in->addWidget(card_title(QStringLiteral("📥 IMPORT SQL DATA")), 0, Qt::AlignLeft);
  in->addSpacing(5);
  in->addWidget(
      card_text(QStringLiteral("Import student, attendance, fee, and course data from a .sql file.")), 0,
      Qt::AlignLeft);
  in->addSpacing(15);
  auto* path_row = new QHBoxLayout;
  path_row->setSpacing(0);
  // 40 characters wide, giving way to BROWSE when the window is narrow.
  import_path_var = new ShrinkingEntry(40, 12);
  import_path_var->setObjectName(QStringLiteral("import_path_var"));
  path_row->addWidget(import_path_var, 1);
  path_row->addSpacing(10);
  browse_btn = make_button(QStringLiteral("BROWSE"), font_of(TypeRole::small_button),
                           QLatin1String(palette::white), QLatin1String(palette::primary));
  browse_btn->setObjectName(QStringLiteral("browse_btn"));
  path_row->addWidget(browse_btn);
  in->addLayout(path_row);
  in->addSpacing(10 + 5);
  import_btn = padded_button(QStringLiteral("⬆ IMPORT NOW"), font_of(TypeRole::heading),
                             QLatin1String(palette::success), 10);
  import_btn->setObjectName(QStringLiteral("import_btn"));
  in->addWidget(import_btn);
  in->addSpacing(5);
  undo_btn = padded_button(QStringLiteral("↩ UNDO LAST IMPORT"), font_of(TypeRole::label),
                           QLatin1String(palette::orange), 6);
  undo_btn->setObjectName(QStringLiteral("undo_btn"));
  in->addWidget(undo_btn);
  // Takes up the spare height, so that the contents stay at the top when the other card is the
  // taller one.
  in->addStretch(1);
  cards->addWidget(import_card, 1);

  QFrame* export_card = make_card(QStringLiteral("export_card"));
  auto* out = new QVBoxLayout(export_card);
  out->setContentsMargins(25, 25, 25, 25);
  out->setSpacing(0);
  out->addWidget(card_title(QStringLiteral("📤 EXPORT SQL BACKUP")), 0, Qt::AlignLeft);
  out->addSpacing(5);
  out->addWidget(
      card_text(QStringLiteral("Export all data as a .sql file for backup or transfer to another system.")),
      0, Qt::AlignLeft);
  out->addSpacing(15 + 30);
  export_btn = padded_button(QStringLiteral("⬇ EXPORT DATABASE"), font_of(TypeRole::heading),
                             QLatin1String(palette::purple), 10);
  export_btn->setObjectName(QStringLiteral("export_btn"));
  out->addWidget(export_btn);
  out->addStretch(1);
  cards->addWidget(export_card, 1);

  // Where the records live: one row across the body, the choice for the next start beside it.
  QFrame* database_card = make_card(QStringLiteral("database_card"));
  auto* base = new QHBoxLayout(database_card);
  // Less height than the cards above: the preview below keeps its room at the smallest window.
  base->setContentsMargins(25, 20, 25, 20);
  base->setSpacing(0);
  auto* about = new QVBoxLayout;
  about->setSpacing(0);
  about->addWidget(card_title(QStringLiteral("🗄 DATABASE")), 0, Qt::AlignLeft);
  about->addSpacing(5);
  auto* now_row = new QHBoxLayout;
  now_row->setSpacing(0);
  auto* now_caption = make_label(QStringLiteral("Where the records live now: "), font_of(TypeRole::body),
                                 QLatin1String(palette::caption_grey));
  now_caption->setObjectName(QStringLiteral("store_caption"));
  now_row->addWidget(now_caption);
  store_where = new ElidingLabel;
  store_where->setObjectName(QStringLiteral("store_where"));
  // Cutting the middle keeps both the start of a path and its file name in view.
  store_where->set_elide_mode(Qt::ElideMiddle);
  store_where->setFont(font_of(TypeRole::label));
  set_colours(store_where, QLatin1String(palette::dark_text));
  now_row->addWidget(store_where, 1);
  about->addLayout(now_row);
  about->addSpacing(3);
  store_next = new ElidingLabel;
  store_next->setObjectName(QStringLiteral("store_next"));
  store_next->set_elide_mode(Qt::ElideMiddle);
  store_next->setFont(font_of(TypeRole::body));
  about->addWidget(store_next);
  base->addLayout(about, 1);
  base->addSpacing(20);
  connect_btn = padded_button(QStringLiteral("Connect to a server…"), font_of(TypeRole::label),
                              QLatin1String(palette::teal), 8);
  connect_btn->setObjectName(QStringLiteral("connect_btn"));
  base->addWidget(connect_btn, 0, Qt::AlignVCenter);
  base->addSpacing(10);
  use_file_btn = padded_button(QStringLiteral("Use this PC's file"), font_of(TypeRole::label),
                               QLatin1String(palette::slate_header), 8);
  use_file_btn->setObjectName(QStringLiteral("use_file_btn"));
  base->addWidget(use_file_btn, 0, Qt::AlignVCenter);
  rows->addWidget(database_card);
  rows->addSpacing(20);

  // The preview panel takes the remaining height.
  QFrame* preview_panel = make_card(QStringLiteral("preview_panel"));
  auto* panel = new QVBoxLayout(preview_panel);
  panel->setContentsMargins(1, 1, 1, 1);  // inside the border
  panel->setSpacing(0);
  auto* heading = make_label(QStringLiteral("📄 SQL FILE PREVIEW"), font_of(TypeRole::heading),
                             QLatin1String(palette::dark_text), QLatin1String(palette::heading_background));
  // The style rule for QLabel#preview_heading finds the label by this name and gives it its
  // padding.
  heading->setObjectName(QStringLiteral("preview_heading"));
  heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panel->addWidget(heading);
  auto* preview_holder = new QVBoxLayout;
  preview_holder->setContentsMargins(5, 5, 5, 5);
  sql_preview = new MappedTextView;
  // The preview's code colours hang on this name together with the class name; changing either
  // here alone loses them.
  sql_preview->setObjectName(QStringLiteral("sql_preview"));
  sql_preview->setFont(courier(10));
  sql_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sql_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sql_preview->setPlainText(QStringLiteral("-- Select a .sql file to preview its contents here...\n"));
  preview_holder->addWidget(sql_preview, 1);
  panel->addLayout(preview_holder, 1);
  rows->addWidget(preview_panel, 1);

  rows->addSpacing(10);
  // A long path or message is elided, never widening the screen.
  data_status = new ElidingLabel;
  data_status->set_elide_mode(Qt::ElideMiddle);
  data_status->setFont(font_of(TypeRole::body));
  data_status->setObjectName(QStringLiteral("data_status"));
  data_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  rows->addWidget(data_status);
  // Possible only now that the label exists, as _set_status writes to it directly.
  _set_status(QStringLiteral("Ready"), palette::caption_grey);

  // Handlers go through `guarded` because some of them let exceptions out: undo_last_import and
  // use_this_pcs_file read the store without a try block of their own.
  connect(browse_btn, &QPushButton::clicked, this, guarded(this, [this] { browse_sql_file(); }));
  connect(import_btn, &QPushButton::clicked, this, guarded(this, [this] { do_import_sql(); }));
  connect(undo_btn, &QPushButton::clicked, this, guarded(this, [this] { undo_last_import(); }));
  connect(export_btn, &QPushButton::clicked, this, guarded(this, [this] { do_export_sql(); }));
  connect(connect_btn, &QPushButton::clicked, this, guarded(this, [this] { open_server_window(); }));
  connect(use_file_btn, &QPushButton::clicked, this, guarded(this, [this] { use_this_pcs_file(); }));
  // Both set the enabled state of buttons made above, so they come after the layout. They catch
  // the store's exceptions themselves, and an unreadable store does not stop the screen from being
  // built.
  _refresh_undo();
  _refresh_store();
}

// Left to parent ownership, the work object would go only when the base class destructor runs. Its
// completion callback is dropped, not run, if the work is still going when the screen is
// destroyed.
DataManagementScreen::~DataManagementScreen() {
  // Waits for running work while the widgets it reports to still exist.
  delete work;
}

// Covers both kinds of activity that end in a later callback, a job on the worker thread and a
// file still loading into the preview. Each click handler asks this first, so that two of them do
// not overlap.
bool DataManagementScreen::busy() const { return work->busy() || sql_preview->loading(); }

// Setting the colours is followed by restyle, as in _refresh_store, which also recolours a label
// that is already built.
void DataManagementScreen::_set_status(const QString& text, const char* colour) {
  data_status->setText(text);
  set_colours(data_status, QLatin1String(colour), QLatin1String(palette::screen_background));
  restyle(data_status);
}

void DataManagementScreen::_refresh_undo() {
  // Only the copy recorded before the newest import, while that import has not been undone.
  bool available = false;
  // A lookup that fails counts as nothing to undo. Letting the exception out would cut short the
  // callers: the constructor, or a completion callback that still has its outcome to show.
  try {
    available = store::undo_target().has_value();
  } catch (const std::exception&) {
  }
  undo_btn->setEnabled(available);
}

// Puts the chosen path in the entry and loads the file into the preview. The import reads the
// entry and not the preview, so a path typed by hand works too, without a preview.
void DataManagementScreen::browse_sql_file() {
  if (busy()) return;
  const QString path = dialogs().open_file(this, QStringLiteral("Select SQL File"),
                                           QStringLiteral("SQL Files (*.sql);;All Files (*)"));
  // An empty path means the dialog was cancelled; entry, preview and status stay as they were.
  if (path.isEmpty()) return;
  import_path_var->setText(path);
  // The callback may run after this method has returned, so it holds its own copy of the path. An
  // empty error text means success.
  sql_preview->load_file(path, [this, path](const QString& error, qint64 lines) {
    if (!error.isEmpty()) {
      // The path names the chosen file, so the preview must not go on showing the one before.
      sql_preview->setPlainText(QString());
      _set_status(QStringLiteral("Error reading file: %1 — the preview is cleared.").arg(error),
                  palette::danger);
    } else {
      _set_status(QStringLiteral("Loaded: %1 (%2 lines)").arg(path).arg(lines), palette::primary_active);
    }
  });
}

// Tests the path, checks the file on the worker thread, asks the user, and only then lets
// _run_import touch the database. Refusing at any of these points leaves the records unchanged.
void DataManagementScreen::do_import_sql() {
  if (busy()) return;
  const QString path = trimmed(import_path_var->text());
  if (path.isEmpty()) {
    dialogs().warning(this, QStringLiteral("Warning"), QStringLiteral("Please select a .sql file first."));
    return;
  }
  if (!QFileInfo::exists(path)) {
    dialogs().error(this, QStringLiteral("Error"), QStringLiteral("File not found."));
    return;
  }
  // The whole file is checked before the question, so that it can say what the file will do, and a
  // file that may not run is refused before a safety copy is spent on it.
  auto check = std::make_shared<store::ScriptCheck>();
  // The worker writes the check and the callback reads it without a lock: BackgroundWork waits for
  // the thread to end before it calls back. Should the check throw, the callback is skipped and
  // BackgroundWork reports the failure itself.
  work->start(
      QStringLiteral("Checking %1 …").arg(path),
      [check, file = path.toStdString()](const BackgroundWork::Report& report) {
        *check = store::check_sql_file(file, report);
      },
      [this, check, path] {
        // A refused file ends here, with its reason both in a dialog and in the status line, and
        // no question is asked.
        if (!check->outcome.ok) {
          dialogs().error(this, QStringLiteral("Error"), q(check->outcome.message));
          _set_status(QStringLiteral("❌ ") + q(check->outcome.message), palette::danger);
          return;
        }
        const QString question =
            QStringLiteral(
                "Import data from:\n%1\n\nThis will insert/replace data in the database. Continue?")
                .arg(path) +
            QStringLiteral("\n\n") + import_summary(*check);
        // The variant whose default answer is no, since yes replaces rows. Declining leaves the
        // status line alone.
        if (!dialogs().ask_yes_no_default_no(this, QStringLiteral("Confirm Import"), question)) return;
        // Starting again from inside a callback is accepted, because finish() has cleared the old
        // thread before calling it. A window close asked for during the check is then held back
        // until the import is over as well.
        _run_import(path, check);
      });
}

// Expects a check that passed and a question answered with yes. The same check result is handed on
// to the import, and the job's shared pointer keeps it alive until then.
void DataManagementScreen::_run_import(const QString& path,
                                       const std::shared_ptr<store::ScriptCheck>& check) {
  auto outcome = std::make_shared<store::Outcome>();
  work->start(
      QStringLiteral("Importing %1 …").arg(path),
      [outcome, check, file = path.toStdString()](const BackgroundWork::Report& report) {
        // Nothing touches the database before its copy is safe.
        store::SafetyCopy copy;
        // Caught here and not left to BackgroundWork, so that the message says the import was
        // cancelled and the callback still runs. The return keeps the import from starting without
        // its copy.
        try {
          copy = store::make_safety_copy(common::now_local());
        } catch (const std::exception& e) {
          *outcome = {false, std::string("Import cancelled: the safety copy could not be made: ") + e.what()};
          return;
        }
        *outcome = store::import_checked_sql_file(file, *check, store::ScriptRun::batched, report);
        // Reached whether the import succeeded or returned a failed outcome; `copy` ties the note
        // to the safety copy made for this very import.
        try {
          store::note_import_ended(copy);
        } catch (const std::exception&) {
          // Unnoted, the import counts as followed by later work: the undo then warns, never less.
        }
      },
      [this, outcome] {
        // Done before the outcome is shown and also after a failure, since a safety copy may have
        // been made although the import then failed.
        _refresh_undo();
        if (show_outcome(this, *outcome, QStringLiteral("Success")))
          _set_status(QStringLiteral("✅ Import completed successfully."), palette::success);
        else
          _set_status(QStringLiteral("❌ ") + q(outcome->message), palette::danger);
      });
}

// Asks for a target file, writes the export on the worker thread and, if that succeeds, loads the
// written file into the preview.
void DataManagementScreen::do_export_sql() {
  if (busy()) return;
  const QString suggested =
      QStringLiteral("orvinta_backup_%1.sql").arg(q(common::compact_stamp(common::now_local())));
  const QString path =
      dialogs().save_file(this, QStringLiteral("Save SQL Export"), QStringLiteral("SQL Files (*.sql)"),
                          QStringLiteral(".sql"), suggested);
  // Cancelled: nothing is written and the status stays.
  if (path.isEmpty()) return;

  auto outcome = std::make_shared<store::Outcome>();
  // The outcome is shared between job and callback as in the import, so a failed export reaches
  // the status line as an ordinary result.
  work->start(
      QStringLiteral("Exporting to %1 …").arg(path),
      [outcome, path](const BackgroundWork::Report& report) {
        *outcome = store::export_sql_file(path.toStdString(), report);
      },
      [this, outcome, path] {
        if (!show_outcome(this, *outcome, QStringLiteral("Success"))) {
          _set_status(QStringLiteral("❌ ") + q(outcome->message), palette::danger);
          return;
        }
        _set_status(QStringLiteral("✅ Exported to: %1").arg(path), palette::success);
        // Only after a successful export. The screen counts as busy again until this load is over.
        _read_back(path);
      });
}

// The empty callback also means that a good load does not overwrite the "Exported to" status. The
// import entry keeps its path, whatever the preview now shows.
void DataManagementScreen::_read_back(const QString& path) {
  // A backup that cannot be read back leaves the preview as it was, unreported.
  sql_preview->load_file(path, {});
}

// Takes one of two ways to the question: straight on if nothing was written since the import, or
// by way of a comparison that counts the differing rows. Both end in _ask_undo.
void DataManagementScreen::undo_last_import() {
  if (busy()) return;
  const std::optional<store::UndoTarget> target = store::undo_target();
  if (!target) {
    // The target is looked up afresh because the button may show an older state; if it has gone,
    // the button is switched off without a message.
    _refresh_undo();
    return;
  }
  // Nothing would be lost, so the slow comparison is skipped and the question gets no warning
  // paragraph.
  if (!target->changed_since_import) {
    _ask_undo(target->copy, {});
    return;
  }
  // Written to since the import: the question names what the restore would set aside.
  auto differing = std::make_shared<std::vector<std::pair<std::string, std::int64_t>>>();
  auto failure = std::make_shared<std::optional<std::string>>();
  // The error is kept as a value and not thrown on, because BackgroundWork skips the callback
  // after an exception and the status line would not be set.
  work->start(
      QStringLiteral("Comparing the database with its copy …"),
      [differing, failure, copy = target->copy](const BackgroundWork::Report&) {
        try {
          *differing = store::rows_differing(copy);
        } catch (const std::exception& e) {
          *failure = e.what();
        }
      },
      [this, differing, failure, copy = target->copy] {
        // Without the counts the user could not be told what is at stake, so a failed comparison
        // stops the undo before its question.
        if (*failure) {
          dialogs().error(this, QStringLiteral("Error"), q(**failure));
          _set_status(QStringLiteral("❌ ") + q(**failure), palette::danger);
          return;
        }
        // With 1 differing row in fees and 3 in students the parts are "fees 1 row" and "students
        // 3 rows", later joined by a comma.
        QStringList counts;
        for (const auto& [table, rows] : *differing)
          counts << QStringLiteral("%1 %2 %3").arg(q(table)).arg(rows).arg(rows == 1 ? "row" : "rows");
        // No differing rows give an empty text, which _ask_undo takes as nothing to warn about.
        _ask_undo(copy, counts.isEmpty()
                            ? QString()
                            : QStringLiteral("Work saved after that import will be set aside: %1.")
                                  .arg(counts.join(QStringLiteral(", "))));
      });
}

// Puts the final question and runs the restore. It starts work itself, so it may be called only
// when no job runs; a completion callback meets that condition.
void DataManagementScreen::_ask_undo(const store::SafetyCopy& copy, const QString& set_aside) {
  const QString time = q(store::stamp_as_time(copy.stamp));
  QString question = QStringLiteral("Restore the database as it was before the import of %1?").arg(time);
  if (!set_aside.isEmpty())
    question += QStringLiteral("\n\n") + set_aside +
                QStringLiteral("\nThe database as it is now is kept first as a safety copy of its own.");
  if (!dialogs().ask_yes_no_default_no(this, QStringLiteral("Confirm Undo"), question)) return;
  auto failure = std::make_shared<std::optional<std::string>>();
  // The job takes `copy` by value: the reference belongs to the caller, whose own copy may be gone
  // before the worker gets to it.
  work->start(
      QStringLiteral("Restoring the database as it was before the import of %1 …").arg(time),
      [failure, copy](const BackgroundWork::Report&) {
        // Must come before the restore, which replaces the very state this copy keeps. If it
        // fails, the job returns with the database untouched.
        try {
          // The database as it is now, so that the undo can be undone.
          store::make_safety_copy(common::now_local(), store::CopyKind::before_undo);
        } catch (const std::exception& e) {
          *failure = std::string("Undo cancelled: the safety copy could not be made: ") + e.what();
          return;
        }
        // A separate block, so that a failed restore is not reported as a failed safety copy.
        try {
          store::restore_safety_copy(copy);
        } catch (const std::exception& e) {
          *failure = e.what();
        }
      },
      [this, failure, time] {
        // Brought up to date after a failure too, so that the button follows what the store now
        // says and not what this job meant to do.
        _refresh_undo();
        if (*failure) {
          dialogs().error(this, QStringLiteral("Error"), q(**failure));
          _set_status(QStringLiteral("❌ ") + q(**failure), palette::danger);
          return;
        }
        _set_status(QStringLiteral("✅ Database restored to %1.").arg(time), palette::success);
      });
}

// Shows the store in use and the one saved for the next start. The two are read in separate try
// blocks, so an error in one is shown in its own label and does not hide the other.
void DataManagementScreen::_refresh_store() {
  QString now, next;
  const char* next_colour = palette::caption_grey;
  bool saved_server = false;
  try {
    now = q(store::current_store().text);
  } catch (const std::exception& e) {
    now = q(e.what());
  }
  try {
    const store::StorePlace saved = store::saved_store();
    saved_server = saved.on_server;
    // Compared by displayed text: equal texts mean no change is waiting. If the first read failed,
    // `now` holds its error text, so the saved place is normally named in orange.
    if (q(saved.text) == now) {
      next = QStringLiteral("A new choice takes effect at the next start.");
    } else {
      next = QStringLiteral("At the next start: %1").arg(q(saved.text));
      next_colour = palette::orange;
    }
  } catch (const std::exception& e) {
    // A settings file that cannot be read stops the next start: the card says so now.
    next = q(e.what());
    next_colour = palette::danger;
  }
  store_where->setText(now);
  store_next->setText(next);
  set_colours(store_next, QLatin1String(next_colour));
  restyle(store_next);
  // Follows the saved choice, not the store in use. Running on the file with a server saved for
  // the next start still enables the button, so that choice can be taken back. After a failed read
  // it stays off.
  use_file_btn->setEnabled(saved_server);
}

void DataManagementScreen::open_server_window() {
  if (busy()) return;
  // One window at a time: a second press brings the open one to the front.
  if (server_window) {
    server_window->raise();
    server_window->activateWindow();
    return;
  }
  // Filled with the server saved for the next start, when there is one.
  store::ServerSettings initial;
  // Settings that cannot be read or parsed leave `initial` at its defaults, so the window still
  // opens and a new server can be entered.
  try {
    if (const auto uri = store::engine::configured_server()) initial = store::settings_of(*uri);
  } catch (const std::exception&) {
  }
  server_window = new ServerWindow(this, initial);
  // show() returns at once, so news of a saved server comes by signal; the card then names it for
  // the next start while the present connection stays.
  connect(server_window, &ServerWindow::saved, this, guarded(this, [this] { _refresh_store(); }));
  server_window->show();
}

// Changes the choice for the next start back to the local file, after a question that names both
// places.
void DataManagementScreen::use_this_pcs_file() {
  if (busy()) return;
  const store::StorePlace saved = store::saved_store();
  // Read again because the saved choice may have changed since the button was enabled; with no
  // server saved there is nothing to switch.
  if (!saved.on_server) return;
  const QString question = QStringLiteral(
                               "Use this PC's file %1 from the next start?\n\nThe records on %2 stay on "
                               "the server; this desk no longer shows them.")
                               .arg(QLatin1String(store::kDatabaseFile), q(saved.text));
  if (!dialogs().ask_yes_no(this, QStringLiteral("Confirm"), question)) return;
  // The result is shown but not tested: the refresh reads the saved choice anew, so the card is
  // right after a failure as well.
  show_outcome(this, store::use_file_choice(), QStringLiteral("Success"));
  _refresh_store();
}
