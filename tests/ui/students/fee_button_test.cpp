#include <QLayout>
#include <utility>
#include <vector>

#include "tests/ui/students/students_fixture.h"

namespace students_test {
namespace {

// The main window as the Students screen knows it, keeping every screen the screen asks to open
// instead of opening it; everything else goes to the main window.
class RecordingNavigator : public Navigator {
 public:
  explicit RecordingNavigator(AttendanceApp* app) : app_(app) {}
  void open(ScreenId id, const QString& argument) override { opened.emplace_back(id, argument); }
  bool may_open(ScreenId id) const override { return app_->may_open(id); }
  void refresh(ScreenId id) override { app_->refresh(id); }
  QWidget* host() override { return app_->host(); }
  QWidget* content_area() override { return app_->content_area(); }

  std::vector<std::pair<ScreenId, QString>> opened;

 private:
  AttendanceApp* app_;
};

class FeeButtonTest : public StudentsFixture {
 protected:
  // A Students screen of `role` whose navigator is `recorder`, in the content area.
  void open_recorded(const QString& role = QStringLiteral("admin")) {
    sign_in(role);
    app->clear_main_content();
    recorder = std::make_unique<RecordingNavigator>(app);
    auto* recorded = new StudentsScreen(ScreenContext{role, role, recorder.get()});
    app->content_area()->layout()->addWidget(recorded);
    recorded->show();
    settle();
  }

  std::unique_ptr<RecordingNavigator> recorder;
};

using testsupport::ShownDialog;
using Opened = std::vector<std::pair<ScreenId, QString>>;

TEST_F(FeeButtonTest, AsksForFeeBillingWithTheExactNumberOfTheTopmostSelectedRow) {
  // Numbers that contain one another, and one with blanks and a Devanagari name around it.
  register_all({student("A-17", "Gita 7B"), student("A-7", "Sita Rai"), student("7", "Hari KC"),
                student(" B 2 ", "राम थापा")});
  open_recorded();
  QPushButton* fee = button("fee_btn");
  ASSERT_NE(fee, nullptr);
  EXPECT_EQ(fee->text(), "➕ ADD FEE TO SELECTED");

  click(fee);
  EXPECT_EQ(boxes->shown,
            std::vector<ShownDialog>({{"error", "Error", "Please select a student from the list first."}}));
  EXPECT_TRUE(recorder->opened.empty());

  ASSERT_EQ(listed_reg_nos(), QStringList({"A-17", "A-7", "7", " B 2 "}));
  const struct {
    std::vector<int> clicked;  // the first alone, the others with Ctrl
    QString expected;
  } cases[] = {{{1}, "A-7"}, {{0}, "A-17"}, {{2}, "7"}, {{3, 1}, "A-7"}, {{3}, " B 2 "}};
  for (const auto& c : cases) {
    recorder->opened.clear();
    click_row(c.clicked.front());
    for (std::size_t i = 1; i < c.clicked.size(); ++i) click_row(c.clicked[i], Qt::ControlModifier);
    click(fee);
    EXPECT_EQ(recorder->opened, Opened({{ScreenId::fee_billing, c.expected}})) << c.expected.toStdString();
  }
  EXPECT_EQ(boxes->shown.size(), 1u);
}

TEST_F(FeeButtonTest, TheMainWindowThenShowsFeeBilling) {
  register_all({student("A-17", "Gita 7B"), student("A-7", "Sita Rai")});
  ASSERT_NE(open(ScreenId::students), nullptr);
  click_row(1);
  click(button("fee_btn"));
  settle();
  auto* shown = qobject_cast<Screen*>(app->current_frame);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->id(), ScreenId::fee_billing);
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(FeeButtonTest, IsAbsentForEveryOtherRoleAndFeeBillingCannotBeOpened) {
  register_all({student("S-1", "Sita Rai")});
  open_recorded(QStringLiteral("teacher"));
  EXPECT_EQ(root->findChild<QPushButton*>("fee_btn"), nullptr);
  EXPECT_EQ(open(ScreenId::fee_billing), nullptr);
}

}  // namespace
}  // namespace students_test
