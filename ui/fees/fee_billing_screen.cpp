#include "ui/fees/fee_billing_screen.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/fees/billing_history_tab.h"
#include "ui/fees/course_fee_setup_tab.h"
#include "ui/fees/fee_collection_tab.h"
#include "ui/shell/attendance_app.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"

namespace {

// The tab page's only content, edge to edge.
template <class T>
T* fill_page(QWidget* page, T* content) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(content);
  return content;
}

}  // namespace

FeeBillingScreen::FeeBillingScreen(AttendanceApp* main_window)
    : Screen(main_window, QStringLiteral("fee_billing_screen")) {
  HeaderLook look{QStringLiteral("▭ STUDENT FEE COLLECTION"), helvetica(14, true)};
  look.background = QLatin1String(palette::slate);
  look.height = 40;
  look.margins = {15, 0, 15, 0};
  const ScreenHeader header = build_screen_header(column, look, QStringLiteral("fee_header"));
  header.title->setObjectName(QStringLiteral("fee_title"));

  fee_notebook = build_notebook(column, QStringLiteral("fee_notebook"), {10, 5, 10, 5});
  QWidget* collection_page =
      add_tab(fee_notebook, QStringLiteral("Fee Collection"), QStringLiteral("fee_collection_tab"));
  QWidget* history_page =
      add_tab(fee_notebook, QStringLiteral("Billing History"), QStringLiteral("billing_history_tab"));
  QWidget* setup_page =
      add_tab(fee_notebook, QStringLiteral("Course && Fee Setup"), QStringLiteral("course_fee_setup_tab"));
  fee_notebook->setCurrentIndex(0);

  collection = fill_page(collection_page, new FeeCollectionTab(main_window, nullptr));
  build_billing_history_view(history_page);
  build_course_and_fee_setup_view(setup_page);
  connect(collection, &FeeCollectionTab::receipt_saved, this,
          guarded(this, [this] { history->load_billing_history(); }));
}

void FeeBillingScreen::build_billing_history_view(QWidget* tab) {
  history = fill_page(tab, new BillingHistoryTab(nullptr));
}

void FeeBillingScreen::build_course_and_fee_setup_view(QWidget* tab) {
  setup = fill_page(tab, new CourseFeeSetupTab(nullptr));
}
