#pragma once

#include "ui/shell/screen.h"

class BillingHistoryTab;
class CourseFeeSetupTab;
class FeeCollectionTab;
class QTabWidget;

// The Fee Billing screen (admin only): collection, billing history, and course and fee setup.
// Built afresh on every visit; Billing History and Course & Fee Setup read their lists when first shown.
class FeeBillingScreen : public Screen {
  Q_OBJECT
 public:
  // With a registration number, the collection tab starts with that student loaded.
  explicit FeeBillingScreen(const ScreenContext& context, const QString& reg_no = {});

  void build_billing_history_view(QWidget* tab);
  void build_course_and_fee_setup_view(QWidget* tab);

 private:
  QTabWidget* fee_notebook = nullptr;
  FeeCollectionTab* collection = nullptr;
  BillingHistoryTab* history = nullptr;
  CourseFeeSetupTab* setup = nullptr;
};
