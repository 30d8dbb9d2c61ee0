// Not committed: writes pictures of the fee screens to $FEES_PICTURES.
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

#include "store/receipts.h"
#include "tests/ui/fees/fees_fixture.h"
#include "ui/fees/invoice_preview.h"
#include "ui/fees/receipt_preview.h"

namespace fees_test {
namespace {

class Pictures;
void shoot_all(Pictures& f, QSize size, const QString& suffix);
class Pictures : public FeesFixture {
  // As a friend, shoot_all can use members that Pictures inherits as protected; the declarations
  // above let it be named here.
  friend void shoot_all(Pictures& f, QSize size, const QString& suffix);
};

QString out_dir() { return QString::fromLocal8Bit(qgetenv("FEES_PICTURES")); }
void save(QWidget* w, const QString& name) {
  settle();
  w->grab().save(out_dir() + "/" + name + ".png");
}

void shoot_all(Pictures& f, QSize size, const QString& suffix) {
  // The long name and address show how the screens cope with text that needs much room.
  auto long_one = testsupport::sample_student("S-3", "Aishwarya Laxmi Devi Rajbhandari Shrestha Pradhananga");
  long_one.address = "Ward 12, Maharajgunj Chakrapath, Kathmandu Metropolitan City";
  register_all({testsupport::sample_student("S-1", "Sita Rai"), testsupport::sample_student("S-2", "Hari KC"),
                long_one});
  store::upsert_course_fee("Arts", 1250000);
  for (int i = 0; i < 5; ++i) store::add_fee("S-2", 1000000 + i, "Old payment", "2025-01-01", "Paid");
  f.sign_in();
  // The main window opens maximized; that state is dropped first so that the size asked for can
  // take hold.
  f.root->setWindowState(Qt::WindowNoState);
  f.root->resize(size);
  settle();
  f.open_fees();
  // Asked for again, so the pictures have this size even if opening the screen changed it.
  f.root->resize(size);
  settle();
  f.search("S-3");
  f.retype(f.entry("received"), "500");
  f.retype(f.entry("discount"), "100");
  f.find<QComboBox>("month_cb")->setCurrentIndex(1);
  f.find<QComboBox>("pay_method_cb")->setCurrentIndex(0);
  save(f.root.get(), "fee_collection_before_save" + suffix);
  f.click(f.button("save_btn"));
  save(f.root.get(), "fee_collection_after_save" + suffix);
  f.search("S-1");
  f.retype(f.entry("received"), "1500");
  f.click(f.button("save_btn"));
  f.search("S-2");
  f.retype(f.entry("received"), "200");
  f.click(f.button("save_btn"));
  f.click_tab(f.find<QTabWidget>("fee_notebook"), 1);
  // Row 1 is the second row; the steps above save three receipts, one for each student.
  f.click_row(f.find<ListView>("receipts_tree"), 1);
  save(f.root.get(), "billing_history" + suffix);
  f.click(f.button("reprint_btn"));
  auto* preview = f.app->findChildren<ReceiptPreview*>().value(0);
  save(preview, "receipt_reprint" + suffix);
  auto detail = store::get_invoice_details(1);
  auto* invoice = new InvoicePreview(f.app, *detail);
  invoice->show();
  save(invoice, "invoice_preview" + suffix);
  invoice->close();
  preview->close();
  // The run with an empty suffix goes on to the print dialog; Minimum, with "_1100", ends here.
  if (!suffix.isEmpty()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName("receipt_7165");
  QPrintDialog dialog(&printer, f.app);
  // Unlike exec(), show() returns at once, so the code below runs while the dialog is open.
  dialog.show();
  settle();
  QTest::qWait(300);
  save(&dialog, "print_dialog");
  if (QGuiApplication::platformName() == "xcb") {
    // Window 0 stands for the whole screen, so this picture also takes in what lies around the
    // dialog.
    QPixmap whole = dialog.screen()->grabWindow(0);
    whole.save(out_dir() + "/print_dialog_screen.png");
  }
  dialog.reject();
}

TEST_F(Pictures, Wide) { shoot_all(*this, {1366, 768}, ""); }
TEST_F(Pictures, Minimum) { shoot_all(*this, {1100, 680}, "_1100"); }

}  // namespace
}  // namespace fees_test
