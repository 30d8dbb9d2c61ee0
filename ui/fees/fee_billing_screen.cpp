#include "ui/fees/fee_billing_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/fees/billing_history_tab.h"
#include "ui/fees/course_fee_setup_tab.h"
#include "ui/fees/fee_collection_tab.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

FeeBillingScreen::FeeBillingScreen(const ScreenContext& context, const QString& reg_no)
    : Screen(context, ScreenId::fee_billing, QStringLiteral("fee_billing_screen")) {
  HeaderLook look{QStringLiteral("▭ STUDENT FEE COLLECTION"), font_of(TypeRole::band_title)};
  look.background = QLatin1String(palette::slate);
  look.height = 40;
  look.margins = {15, 0, 15, 0};
  const ScreenHeader header = build_screen_header(column, look, QStringLiteral("fee_header"));
  header.title->setObjectName(QStringLiteral("fee_title"));

  fee_notebook = build_notebook(column, QStringLiteral("fee_notebook"), {10, 5, 10, 5});
  collection = add_tab(fee_notebook, QStringLiteral("Fee Collection"), QStringLiteral("fee_collection_tab"),
                       new FeeCollectionTab(navigator().host(), context.user, nullptr));
  // The other two tabs read their lists the first time they are shown: Billing History's every
  // fee entry would otherwise be read and listed on every visit, seen or not.
  add_tab(fee_notebook, QStringLiteral("Billing History"), QStringLiteral("billing_history_tab"),
          [this](QWidget* page) { build_billing_history_view(page); });
  add_tab(fee_notebook, QStringLiteral("Course && Fee Setup"), QStringLiteral("course_fee_setup_tab"),
          [this](QWidget* page) { build_course_and_fee_setup_view(page); });
  fee_notebook->setCurrentIndex(0);

  connect(collection, &FeeCollectionTab::receipt_saved, this, guarded(this, [this] {
            if (history) history->load_billing_history();
          }));
  // Opened for one student (the Students screen's fee button): that registration number exactly,
  // never a name that merely contains it.
  if (!reg_no.isEmpty()) collection->load_student(reg_no);
}

void FeeBillingScreen::build_billing_history_view(QWidget* tab) {
  history = new BillingHistoryTab(navigator().host(), nullptr);
  fill_page(tab, history);
}

void FeeBillingScreen::build_course_and_fee_setup_view(QWidget* tab) {
  setup = new CourseFeeSetupTab(nullptr);
  fill_page(tab, setup);
}
