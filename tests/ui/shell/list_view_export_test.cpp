/*
 * Checks the two ways rows leave a list: selected rows copied to the clipboard as tab-separated
 * text, and all rows exported to a CSV file. Each test gets a fresh list nested in a named screen,
 * because the suggested file name is taken from that screen. Scripted dialogs supply the file
 * names and record what was shown, so an export runs without a person. The context menu is opened
 * by a sent event and read from a timer while it is up.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/support/scripted_dialogs.h"
#include "ui/shell/list_view.h"

namespace {

using testsupport::ScriptedDialogs;
using testsupport::ShownDialog;

// Binary mode keeps the carriage returns and the byte order mark, which the export test compares
// byte for byte.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A list inside a frame named as the screens are, with cells that need care in both forms.
class ListViewExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_unique<QWidget>();
    screen->setObjectName(QStringLiteral("students_screen"));
    auto* column = new QVBoxLayout(screen.get());
    auto* body = new QWidget;  // the list sits deeper than the screen itself
    column->addWidget(body);
    // The layouts hand the list to the widget tree, so screen owns it and the raw pointer is valid
    // only as long as screen is.
    list = new ListView(body, {{"Reg No"}, {"Name"}, {"Note, if any"}}, ListSelection::extended);
    (new QVBoxLayout(body))->addWidget(list);
    // The cells cover non-Latin text, quotes, a leading equals sign, a tab, a line break, an empty
    // value and a negative number.
    list->set_rows({{{"A-1", "गीता शर्मा", "paid \"in full\""}, {}},
                    {{"A-2", "Ram", "=1+2"}, {}},
                    {{"A-3", "Two\tcells", "line\nbreak"}, {}},
                    {{"A-4", "", "-250.00"}, {}}});
    screen->resize(500, 300);
    screen->show();
  }

  std::unique_ptr<QWidget> screen;
  ListView* list = nullptr;
};

TEST_F(ListViewExportTest, CopyPutsTheSelectedRowsWithHeadingsOnTheClipboard) {
  // The marker text shows that a copy without a selection leaves the clipboard alone instead of
  // clearing it.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  list->copy_action()->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << "nothing selected, nothing copied";

  // The rows are selected as 2, 0 but come out in list order. Tabs and line breaks inside cells
  // turn into spaces, since those characters separate cells and rows in the copied text.
  list->select_rows({2, 0});
  list->copy_action()->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            "Reg No\tName\tNote, if any\n"
            "A-1\tगीता शर्मा\tpaid \"in full\"\n"
            "A-3\tTwo cells\tline break\n");
}

TEST_F(ListViewExportTest, ExportWritesEveryRowAsCsvUnderTheSuggestedName) {
  ScriptedDialogs& dialogs = ScriptedDialogs::install();
  const std::string path = (std::filesystem::current_path() / "out.csv").string();
  dialogs.file_names.push_back(QString::fromStdString(path));
  list->select_rows({1});  // the selection does not limit the export
  list->export_action()->trigger();

  // Inside the file, quotes are doubled and a line break stays a bare newline within quotes, while
  // records end in CR LF. The cell =1+2 gets a leading apostrophe so that a spreadsheet reads it
  // as text, but -250.00 is a plain number and stays as it is.
  EXPECT_EQ(read_file(path),
            "\xEF\xBB\xBF"
            "Reg No,Name,\"Note, if any\"\r\n"
            "A-1,गीता शर्मा,\"paid \"\"in full\"\"\"\r\n"
            "A-2,Ram,\"'=1+2\"\r\n"
            "A-3,Two\tcells,\"line\nbreak\"\r\n"
            "A-4,,-250.00\r\n");
  // This has to be an assertion, because the lines below index into both entries.
  ASSERT_EQ(dialogs.shown.size(), 2u);
  const ShownDialog& asked = dialogs.shown[0];
  EXPECT_EQ(asked.kind, "save_file");
  EXPECT_EQ(asked.title, "Export to CSV");
  EXPECT_EQ(asked.text, "CSV Files (*.csv)");
  // The recorded extra joins the suffix and the suggested name with a bar. The date is matched
  // only as eight digits, so the test passes on whichever day it runs.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^csv\\|students_\\d{8}\\.csv$")).match(asked.extra).hasMatch())
      << asked.extra.toStdString();
  EXPECT_EQ(dialogs.shown[1],
            (ShownDialog{"info", "Success", "Exported 4 rows to " + QString::fromStdString(path)}));

  // A cancelled dialog writes nothing; a file that cannot be created is reported.
  list->clear_rows();
  // No file name is queued here, which counts as a cancel. The save dialog being the last one
  // shown means that no success or error box followed it.
  list->export_action()->trigger();
  EXPECT_EQ(dialogs.last().kind, "save_file");
  dialogs.file_names.push_back(QStringLiteral("no-such-folder/out.csv"));
  list->export_action()->trigger();
  EXPECT_EQ(dialogs.last().kind, "error");
  EXPECT_TRUE(dialogs.last().text.startsWith("Export failed: cannot create no-such-folder/out.csv"))
      << dialogs.last().text.toStdString();
  EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

TEST_F(ListViewExportTest, ContextMenuOffersCopyOnlyWithASelection) {
  struct Seen {
    QStringList texts;
    bool copy_enabled = false;
  };
  auto open_menu = [&] {
    Seen seen;
    // The timer is set before the event is sent, because the callback must run while the menu is
    // open inside sendEvent. It closes the menu so that the call can return, and it writes to
    // seen, which must still exist.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // Without a menu, seen stays empty and the expected texts below fail.
      if (!menu) return;
      for (QAction* action : menu->actions()) seen.texts << action->text();
      seen.copy_enabled = list->copy_action()->isEnabled();
      menu->close();
    });
    const QPoint at = list->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    return seen;
  };
  Seen seen = open_menu();
  EXPECT_EQ(seen.texts, QStringList({"Copy", "Export to CSV…"}));
  EXPECT_FALSE(seen.copy_enabled);
  list->select_rows({3});
  seen = open_menu();
  EXPECT_TRUE(seen.copy_enabled);
}

TEST_F(ListViewExportTest, ExportNameComesFromTheListOrItsScreen) {
  EXPECT_EQ(list->export_name(), "students");
  list->set_export_name(QStringLiteral("billing_history"));
  EXPECT_EQ(list->export_name(), "billing_history");
  // With no parent there is no screen to take a name from, so the general name is used.
  ListView alone(nullptr, {{"Only"}});
  EXPECT_EQ(alone.export_name(), "list");
  // Month and day are padded to two digits: 2026, 3, 7 becomes 20260307.
  EXPECT_EQ(ListView::suggested_csv_name(QStringLiteral("students"), {2026, 3, 7}), "students_20260307.csv");
}

}  // namespace
