// Receipts through the screens: the register behind SAVE RECEIPT, PRINT and REPRINT, and the
// previews' paper and PDF.
#include <QDir>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <filesystem>

#include "store/receipts.h"
#include "tests/ui/fees/fees_fixture.h"
#include "ui/fees/document_print.h"
#include "ui/fees/documents.h"
#include "ui/fees/receipt_preview.h"

namespace fees_test {
namespace {

// What poppler reads back from a PDF: its text, or its page count.
QString pdf_text(const QString& path) {
  QProcess run;
  run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  run.waitForFinished(30000);
  return QString::fromUtf8(run.readAllStandardOutput());
}
int pdf_pages(const QString& path) {
  QProcess run;
  run.start(QStringLiteral("pdfinfo"), {path});
  run.waitForFinished(30000);
  const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                            .match(QString::fromUtf8(run.readAllStandardOutput()));
  return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

class ReceiptsTest : public FeesFixture {
 protected:
  void SetUp() override {
    FeesFixture::SetUp();
    register_all(
        {testsupport::sample_student("S-1", "Sita Rai"), testsupport::sample_student("S-2", "Hari KC")});
  }

  // Loads S-1 and saves a receipt of Received 500, Discount 100, Month and Pay Method chosen.
  void save_one() {
    open_fees();
    search("S-1");
    retype(find<QLineEdit>("fee_date_entry"), "2083-04-01");
    retype(find<QLineEdit>("received"), "500");
    retype(find<QLineEdit>("discount"), "100");
    find<QComboBox>("month_cb")->setCurrentIndex(1);
    find<QComboBox>("pay_method_cb")->setCurrentIndex(0);
    type(find<QLineEdit>("particulars_ent"), "June and July");
    click(find<QPushButton>("save_btn"));
    boxes->shown.clear();
  }

  // The one preview open now, closed by the caller's next look.
  ReceiptPreview* only_preview() const {
    const auto previews = app->findChildren<ReceiptPreview*>();
    EXPECT_EQ(previews.size(), 1);
    return previews.value(0);
  }
  void close_previews() const {
    for (ReceiptPreview* preview : app->findChildren<ReceiptPreview*>()) preview->close();
    settle();
  }
};

TEST_F(ReceiptsTest, PrintAfterASaveAndEveryReprintAreTheStoredReceiptByteForByte) {
  save_one();
  const std::optional<store::Receipt> stored = store::get_receipt("7165");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->month, "Shrawan");
  EXPECT_EQ(stored->pay_method, "Cash");
  EXPECT_EQ(stored->particulars, "June and July");
  EXPECT_EQ(stored->saved_by, "admin");

  // The form is emptied, yet PRINT prints the receipt as saved, under its own number.
  click(find<QPushButton>("print_btn"));
  ReceiptPreview* first = only_preview();
  ASSERT_NE(first, nullptr);
  const QString printed = first->text();
  EXPECT_EQ(printed.toStdString(), receipt_text(receipt_fields(*stored)));
  const QString pad23(23, ' ');
  for (const QString& line : {"Receipt No: " + QString(11, ' ') + "7165" + QString(10, ' ') + "\n",
                              QString("Date      : 2083-04-01\n"), "Received  : " + pad23 + "500.00\n",
                              "Discount  : " + pad23 + "100.00\n", "Balance   : " + pad23 + "900.00\n"})
    EXPECT_TRUE(printed.contains(line)) << line.toStdString() << printed.toStdString();
  click(preview_button(first, "preview_save_btn"));
  EXPECT_EQ(file_bytes("prints/receipt_7165.txt"), printed.toStdString());
  close_previews();

  // REPRINT from Billing History, after the student's record changed: the same bytes.
  run_sql("UPDATE students SET student_name = 'Sita Rai Sharma' WHERE reg_no = 'S-1'");
  click_tab(find<QTabWidget>("fee_notebook"), 1);
  click(find<QPushButton>("refresh_btn"));
  auto* receipts = find<ListView>("receipts_tree");
  ASSERT_EQ(receipts->row_count(), 1);
  click_row(receipts, 0);
  click(find<QPushButton>("reprint_btn"));
  ReceiptPreview* reprint = only_preview();
  ASSERT_NE(reprint, nullptr);
  EXPECT_EQ(reprint->text(), printed);
  click(preview_button(reprint, "preview_save_btn"));
  EXPECT_EQ(file_bytes("prints/receipt_7165.txt"), printed.toStdString());
  close_previews();

  // Typing a new payment ends PRINT's hold: the form as typed, with the next number.
  click_tab(find<QTabWidget>("fee_notebook"), 0);
  type(find<QLineEdit>("received"), "25");
  EXPECT_EQ(find<QLabel>("save_status")->text(), "");
  click(find<QPushButton>("print_btn"));
  ReceiptPreview* typed = only_preview();
  ASSERT_NE(typed, nullptr);
  EXPECT_TRUE(typed->text().contains("Receipt No: " + QString(11, ' ') + "7166" + QString(10, ' ') + "\n"))
      << typed->text().toStdString();
  EXPECT_TRUE(typed->text().contains("Received  : " + QString(27, ' ') + "25\n"))
      << typed->text().toStdString();
}

TEST_F(ReceiptsTest, ReprintWithoutASelectionSaysSo) {
  save_one();
  click_tab(find<QTabWidget>("fee_notebook"), 1);
  click(find<QPushButton>("reprint_btn"));
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>(
                              {box("error", "Error", "Please select a receipt from the list first.")}));
  EXPECT_TRUE(app->findChildren<ReceiptPreview*>().isEmpty());
}

TEST_F(ReceiptsTest, ANumberInTheRegisterIsRefusedWithNothingStored) {
  save_one();
  const auto fees_before = stored_fees();
  retype(find<QLineEdit>("receipt_entry"), " 7165 ");
  retype(find<QLineEdit>("received"), "200");
  click(find<QPushButton>("save_btn"));
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>({box("error", "Error", "Receipt 7165 exists already.")}));
  EXPECT_EQ(stored_fees(), fees_before);
  EXPECT_EQ(count_rows("receipts"), 1);
  // The form stays as typed, to be saved under another number.
  EXPECT_EQ(find<QLineEdit>("received")->text(), "200");

  // A new visit starts at the number after the register's largest.
  open_fees();
  EXPECT_EQ(find<QLineEdit>("receipt_entry")->text(), "7166");
}

TEST_F(ReceiptsTest, DuesChangedSinceLoadingAsksAndYesReloads) {
  open_fees();
  search("S-1");
  // Another clerk's payment lands after this tab loaded the student.
  store::add_fee("S-1", 500, "Fee Payment (Rcpt: 9)", "2026-01-01", "Paid");
  retype(find<QLineEdit>("received"), "1500");
  const QString question =
      "Another payment for S-1 was recorded since it was loaded: dues are now 1000.00. Reload the student?";

  boxes->answers = {false};
  click(find<QPushButton>("save_btn"));
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>({box("ask_yes_no", "Dues Changed", question)}));
  EXPECT_EQ(count_rows("fees"), 1);
  EXPECT_EQ(count_rows("receipts"), 0);
  EXPECT_EQ(dues_row().at(3), "0.00");  // "No" leaves the tab as it was

  boxes->shown.clear();
  boxes->answers = {true};
  click(find<QPushButton>("save_btn"));
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>({box("ask_yes_no", "Dues Changed", question)}));
  EXPECT_EQ(count_rows("fees"), 1);
  EXPECT_EQ(dues_row(), QStringList({"1", "Monthly Fee (Arts)", "1500.00", "500.00", "0.00", "-500.00"}));
  EXPECT_EQ(amounts(), QStringList({"1000.00", "0.00", "1000.00", "1500", "-500.00"}));

  // After the reload the same payment saves, for the dues now shown.
  boxes->shown.clear();
  retype(find<QLineEdit>("received"), "1000");
  click(find<QPushButton>("save_btn"));
  EXPECT_EQ(boxes->shown,
            std::vector<ShownDialog>({box("info", "Success", "Receipt 7165 saved successfully!")}));
  EXPECT_EQ(dues_row().at(5), "0.00");
}

TEST_F(ReceiptsTest, OpenedForARegistrationNumberLoadsExactlyThatStudent) {
  register_all({testsupport::sample_student("A-17", "Gita 7B")});
  EXPECT_NE(open(ScreenId::fee_billing, "7"), nullptr);
  // No student "7": said so, and nobody is loaded (a search for "7" would find A-17).
  EXPECT_EQ(boxes->shown,
            std::vector<ShownDialog>({box("info", "Not Found", "No student matches the search query.")}));
  EXPECT_EQ(find<QComboBox>("fee_search_var")->currentText(), "7");
  EXPECT_EQ(find<QLabel>("profile_value")->text(), "-");

  boxes->shown.clear();
  register_all({testsupport::sample_student("7", "Seven")});
  EXPECT_NE(open(ScreenId::fee_billing, "7"), nullptr);
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_EQ(find<QLabel>("profile_value")->text(), "7");
}

TEST_F(ReceiptsTest, PdfOfAReceiptHoldsItsTextOnOnePage) {
  save_one();
  click(find<QPushButton>("print_btn"));
  ReceiptPreview* preview = only_preview();
  ASSERT_NE(preview, nullptr);
  const QString path = QDir::currentPath() + "/out/receipt.pdf";
  std::filesystem::create_directory("out");

  click(preview->findChild<QPushButton*>("preview_pdf_btn"));  // cancelled: nothing written
  EXPECT_FALSE(std::filesystem::exists(path.toStdString()));
  boxes->file_names = {path};
  click(preview->findChild<QPushButton*>("preview_pdf_btn"));
  EXPECT_EQ(boxes->shown.back(), box("info", "Success", "Receipt saved to " + path));
  EXPECT_EQ(boxes->shown.at(boxes->shown.size() - 2),
            (ShownDialog{"save_file", "Save PDF", "PDF Files (*.pdf)", "pdf|receipt_7165.pdf"}));
  EXPECT_EQ(pdf_pages(path), 1);
  // Every word of every line, in order (pdftotext spaces columns its own way).
  EXPECT_EQ(pdf_text(path).simplified(), preview->text().simplified());
  EXPECT_FALSE(std::filesystem::exists((path + ".part").toStdString()));
}

TEST_F(ReceiptsTest, PrintGoesThroughThePrintDialogToThePrinterChosen) {
  save_one();
  click(find<QPushButton>("print_btn"));
  ReceiptPreview* preview = only_preview();
  ASSERT_NE(preview, nullptr);
  QPushButton* print = preview->findChild<QPushButton*>("preview_print_btn");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->text(), "🖨 PRINT…");

  click(print);  // cancelled
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>({ShownDialog{"print", "receipt_7165", {}, {}}}));

  // A printer set to PDF output stands for paper.
  boxes->print_to_pdf = QDir::currentPath() + "/printed.pdf";
  click(print);
  EXPECT_EQ(boxes->shown.size(), 2u);  // the dialog, and no error after it
  EXPECT_EQ(pdf_pages(boxes->print_to_pdf), 1);
  EXPECT_EQ(pdf_text(boxes->print_to_pdf).simplified(), preview->text().simplified());
}

TEST_F(ReceiptsTest, ADocumentLongerThanAPageRunsOnToTheNextPages) {
  QString text;
  for (int line = 1; line <= 300; ++line) text += QStringLiteral("line %1\n").arg(line);
  const QString path = QDir::currentPath() + "/long.pdf";
  int pages = 0;
  {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    pages = paint_document(writer, text, 12);
  }
  EXPECT_GT(pages, 1);
  EXPECT_EQ(pdf_pages(path), pages);
  const QString read = pdf_text(path);
  EXPECT_TRUE(read.contains("line 1\n") && read.contains("line 300")) << read.left(200).toStdString();
  // No line lost or doubled across the page breaks.
  EXPECT_EQ(read.count(QRegularExpression(QStringLiteral("line \\d+"))), 300);
}

}  // namespace
}  // namespace fees_test
