/*
 * Checks how export_invoice_to_file turns a text into a .txt file under prints, a folder relative
 * to the working directory, and what the user is told. Some tests make the save fail and verify
 * that existing files survive; others cover naming, reporting and opening. The last two go through
 * the save buttons of the preview windows, which end in the same files. Results are read back as
 * raw bytes and as entries in `boxes->shown`, where a successful save adds a message and then an
 * open request.
 */
#include "ui/fees/document_export.h"

#include <gtest/gtest.h>
#include <QDir>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/screen_fixture.h"
#include "ui/fees/documents.h"
#include "ui/fees/invoice_preview.h"
#include "ui/fees/receipt_preview.h"

namespace {

using testsupport::ShownDialog;

// Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string, so a
// missing file fails a comparison with expected content.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Finds the button by object name; null if the preview has none.
QPushButton* preview_button(QWidget* preview, const char* name) {
  return preview->findChild<QPushButton*>(name);
}

// Two calls with equal arguments give equal details, so a test can build the expected text without
// keeping the object it passed to the preview.
store::InvoiceDetail invoice(std::int64_t number, double amount) {
  return {number,       "S-1",  "Sita Rai",  "Arts", "SYM-1", amount, std::string("Admission Fee"),
          "2026-12-21", "Paid", "Kathmandu", "98000"};
}

class DocumentExportTest : public testsupport::ScreenFixture {
 protected:
  // Saves a document far larger than the room left, over an earlier receipt_7165.txt: the only box
  // is the error with `reason`, the earlier file is whole and nothing else is left in prints.
  void expect_failed_save_keeps_earlier_file(const QString& reason) {
    // The stream is a temporary that closes at the end of the statement, so these 8 bytes are on
    // disk before the save starts. They fit under either limit the callers set.
    std::ofstream("prints/receipt_7165.txt") << "earlier\n";
    boxes->shown.clear();
    // 256 * 1024 one-byte characters are 262144 bytes, well over both the 16 KiB file limit and
    // the 64 KiB file system used below.
    EXPECT_FALSE(
        export_invoice_to_file(nullptr, QString(qsizetype{256} * 1024, QLatin1Char('x')), "receipt_7165"));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0],
              (ShownDialog{"error",
                           "Error",
                           "Failed to save invoice: cannot write prints/receipt_7165.txt: " + reason,
                           {}}));
    EXPECT_EQ(file_bytes("prints/receipt_7165.txt"), "earlier\n");
    // A partly written temporary file would show up here as a second name.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("prints"))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"receipt_7165.txt"});
  }
};

// Works without privileges: past the file size limit a write fails with EFBIG (its signal ignored).
TEST_F(DocumentExportTest, AWriteCutShortGivesTheErrorBoxAndKeepsTheEarlierFile) {
  std::filesystem::create_directory("prints");
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // Only the soft limit is lowered. The hard limit stays, so a process without privileges can
  // raise the soft one again afterwards.
  struct rlimit limited = before;
  limited.rlim_cur = rlim_t{16} * 1024;
  // SIGXFSZ ends the process by default, so it has to be ignored before the limit takes effect;
  // the write then returns an error instead.
  const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  expect_failed_save_keeps_earlier_file(QString::fromStdString(std::strerror(EFBIG)));
  // The limit applies to the whole process and would cut short files written by later tests. It is
  // lifted before the signal handler returns, so no write meets the limit with the default action
  // in place.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  ::signal(SIGXFSZ, handler);
}

TEST_F(DocumentExportTest, AFullDiskGivesTheErrorBoxAndKeepsTheEarlierFile) {
  // The folder has to exist already, as it is the mount point.
  std::filesystem::create_directory("prints");
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  // A refused mount skips the test as well, since even root may lack the right, for instance in a
  // container. The helper runs after this, so the earlier file is written inside the small file
  // system.
  if (::mount("tmpfs", "prints", "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
  expect_failed_save_keeps_earlier_file(QString::fromStdString(std::strerror(ENOSPC)));
  // A mount outlives the test and would keep the folder from being removed.
  EXPECT_EQ(::umount("prints"), 0) << std::strerror(errno);
}

TEST_F(DocumentExportTest, ALinkInThePlaceOfTheFileIsLeftAsItIs) {
  std::filesystem::create_directory("prints");
  std::ofstream("elsewhere.txt") << "precious";
  // A relative target is resolved from the folder holding the link, so this points at
  // elsewhere.txt beside prints.
  std::filesystem::create_symlink("../elsewhere.txt", "prints/receipt_7165.txt");
  EXPECT_FALSE(export_invoice_to_file(nullptr, "receipt\n", "receipt_7165"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(
      boxes->shown[0],
      (ShownDialog{"error",
                   "Error",
                   "Failed to save invoice: cannot replace prints/receipt_7165.txt: it is a symbolic link",
                   {}}));
  // The link still being there shows it was not replaced; the unchanged target shows it was not
  // written through.
  EXPECT_EQ(std::filesystem::read_symlink("prints/receipt_7165.txt").string(), "../elsewhere.txt");
  EXPECT_EQ(file_bytes("elsewhere.txt"), "precious");
}

TEST_F(DocumentExportTest, SavesIntoANewPrintsFolderThenReportsAndOpensTheFile) {
  // Makes sure the save itself creates the folder.
  ASSERT_FALSE(std::filesystem::exists("prints"));
  EXPECT_TRUE(export_invoice_to_file(nullptr, QString::fromUtf8("a\nखग\n"), "receipt_7165"));

  EXPECT_EQ(file_bytes("prints/receipt_7165.txt"), "a\nखग\n");  // UTF-8, no byte-order mark
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[0],
            (ShownDialog{"info", "Success", "Invoice saved to prints/receipt_7165.txt", {}}));
  EXPECT_EQ(boxes->shown[1], (ShownDialog{"open_with", {}, "prints/receipt_7165.txt", {}}));

  // The folder is reused and a second save of the same name leaves only the later text; a
  // receipt names its absolute path, and an opener that cannot be started is told with the path.
  boxes->open_succeeds = false;
  // The result is true although the opener fails: it tells whether the file was saved, not whether
  // it was opened.
  EXPECT_TRUE(export_invoice_to_file(nullptr, "later\n", "receipt_7165", DocumentKind::receipt));
  EXPECT_EQ(file_bytes("prints/receipt_7165.txt"), "later\n");
  const QString absolute = QDir::currentPath() + "/prints/receipt_7165.txt";
  // Two entries from the first save and three from this one; the one at index 3 is not compared.
  ASSERT_EQ(boxes->shown.size(), 5u);
  EXPECT_EQ(boxes->shown[2], (ShownDialog{"info", "Success", "Receipt saved to " + absolute, {}}));
  EXPECT_EQ(boxes->shown[4],
            (ShownDialog{"warning",
                         "Open File",
                         "No program to open the file could be started. It is saved at " + absolute,
                         {}}));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator("prints")) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary file left beside it
}

TEST_F(DocumentExportTest, NamesWithSlashesOrControlCharactersStayOneFileInsidePrints) {
  struct Case {
    QString name;
    std::string file;
  };
  // Each slash, backslash or control character becomes one underscore, while dots stay. In the
  // fourth name the line feed gives the underscore between 71 and 65, and the last three
  // characters give the three at the end. In the last one NUL, escape and U+2028 are replaced
  // likewise.
  const Case cases[] = {
      {"receipt_A/B\\C", "prints/receipt_A_B_C.txt"},
      {"receipt_../../x", "prints/receipt_.._.._x.txt"},
      {"receipt_", "prints/receipt_.txt"},
      // Control characters, as a pasted number may hold: one line of name, never cut short.
      {QString::fromUtf8("receipt_71\n65\r\t\x7f"), "prints/receipt_71_65___.txt"},
      {QString("receipt_71") + QChar(0) + "65" + QChar(0x1b) + QChar(0x2028), "prints/receipt_71_65__.txt"},
  };
  for (const Case& c : cases) {
    boxes->shown.clear();
    EXPECT_TRUE(export_invoice_to_file(nullptr, "x\n", c.name)) << c.file;
    EXPECT_EQ(file_bytes(c.file), "x\n") << c.file;
    EXPECT_EQ(boxes->shown.at(0).text, QString::fromStdString("Invoice saved to " + c.file));
  }
  EXPECT_FALSE(std::filesystem::exists("x.txt"));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator("prints")) files += entry.is_regular_file();
  // Five names give five files, so no two cases were folded into one.
  EXPECT_EQ(files, 5);
}

TEST_F(DocumentExportTest, APrintsFileInTheWayGivesTheErrorBoxAndOpensNothing) {
  std::ofstream("prints") << "not a folder";
  EXPECT_FALSE(export_invoice_to_file(nullptr, "x\n", "invoice_3"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].kind, "error");
  EXPECT_EQ(boxes->shown[0].title, "Error");
  // The rest of the message is the reason, so only its presence is checked, not its wording.
  EXPECT_TRUE(boxes->shown[0].text.startsWith("Failed to save invoice: "))
      << boxes->shown[0].text.toStdString();
  EXPECT_GT(boxes->shown[0].text.size(), QString("Failed to save invoice: ").size());
  EXPECT_EQ(file_bytes("prints"), "not a folder");
}

TEST_F(DocumentExportTest, InvoicePreviewsAreWindowsOfTheMainWindowThatSaveTheirOwnText) {
  sign_in();
  auto* first = new InvoicePreview(app, invoice(12, 1500));
  auto* second = new InvoicePreview(app, invoice(13, 99.5));
  first->show();
  second->show();
  testsupport::settle();

  EXPECT_TRUE(first->isWindow());
  EXPECT_EQ(first->parentWidget(), app);
  EXPECT_FALSE(first->isModal());
  EXPECT_EQ(first->windowTitle(), "Invoice View - 12");
  EXPECT_EQ(second->windowTitle(), "Invoice View - 13");
  // 400 x 550, or wider where the lines need it: no line is cut off.
  EXPECT_EQ(first->height(), 550);
  // The width is a minimum because it depends on how wide the font draws the longest line.
  EXPECT_GE(first->width(), 400);
  EXPECT_GE(first->findChild<QLabel*>("document_text")->width(),
            first->findChild<QLabel*>("document_text")->sizeHint().width());
  EXPECT_EQ(first->findChild<QLabel*>("document_text")->text().toStdString(),
            invoice_text(invoice(12, 1500)));
  EXPECT_EQ(first->findChild<QLabel*>("document_text")->font().family(), "Courier");
  EXPECT_EQ(first->findChild<QLabel*>("document_text")->font().pointSize(), 11);

  // The window opened last is saved first, so a save that used the latest invoice for both would
  // be caught.
  click(preview_button(second, "preview_save_btn"));
  click(preview_button(first, "preview_save_btn"));
  EXPECT_EQ(file_bytes("prints/invoice_12.txt"), invoice_text(invoice(12, 1500)));
  EXPECT_EQ(file_bytes("prints/invoice_13.txt"), invoice_text(invoice(13, 99.5)));
  // Each save adds two entries, so index 2 is the message for invoice 12.
  EXPECT_EQ(boxes->shown.at(2),
            (ShownDialog{"info", "Success", "Invoice saved to prints/invoice_12.txt", {}}));

  click(preview_button(first, "preview_close_btn"));
  testsupport::settle();
  // Closing destroys the preview rather than hiding it: one of the two is left under `app`.
  EXPECT_EQ(app->findChildren<InvoicePreview*>().size(), 1);
}

TEST_F(DocumentExportTest, ReceiptPreviewNamesTheFileAfterTheNumberAtTheClick) {
  sign_in();
  std::optional<QString> current = QString("A/1");
  // The lambda captures `current` by reference, so the preview sees the changes made after it was
  // built. It asks for the number at each save, and "A/1" becomes receipt_A_1.txt.
  auto* preview = new ReceiptPreview(app, "receipt text\n", "7165", [&current] { return current; });
  preview->show();
  EXPECT_EQ(preview->windowTitle(), "Print Preview");
  EXPECT_EQ(preview->findChild<QLabel*>("document_text")->font().pointSize(), 12);

  click(preview_button(preview, "preview_save_btn"));
  EXPECT_EQ(file_bytes("prints/receipt_A_1.txt"), "receipt text\n");
  // Once the number's source is gone, the number the preview was opened with is used.
  current.reset();
  click(preview_button(preview, "preview_save_btn"));
  EXPECT_EQ(file_bytes("prints/receipt_7165.txt"), "receipt text\n");
  EXPECT_TRUE(preview->isVisible());  // saving keeps the window open
  EXPECT_EQ(preview->findChild<QLabel*>("document_text")->text(), "receipt text\n");
}

}  // namespace
