// The Students screen at the smallest window the program supports, with long Latin and Devanagari
// values: nothing cut off, long texts shortened with the whole text at hand, the list scrolling.
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "tests/ui/students/students_fixture.h"

namespace students_test {
namespace {

const QSize kSmallest(1100, 680);
const std::string kLongLatin =
    "Maximiliana Alexandrina Konstantinopoulou-Vanderbilt Fitzgerald-Montgomery Sharma Rai";
const std::string kLongDevanagari = "श्रीमती राजलक्ष्मी कुमारी भट्टराई उपाध्याय शर्मा पौडेल";

class FitTest : public StudentsFixture {
 protected:
  void SetUp() override {
    StudentsFixture::SetUp();
    auto latin = student("L-1", kLongLatin);
    latin.address = kLongLatin + ", Lalitpur";
    auto devanagari = student("D-1", kLongDevanagari);
    devanagari.address = kLongDevanagari + ", काठमाडौं";
    devanagari.course = "कम्प्युटर विज्ञान तथा सूचना प्रविधि";
    register_all({latin, devanagari});
  }

  void open_smallest() {
    open_screen();
    root->resize(kSmallest);
    settle();
  }

  // Every shown label and button under `area` shows its whole text.
  static void expect_nothing_cut(QWidget* area) {
    for (QLabel* label : area->findChildren<QLabel*>()) {
      if (!label->isVisibleTo(area) || label->text().isEmpty() || !label->pixmap().isNull()) continue;
      const int needed = label->fontMetrics().horizontalAdvance(label->text());
      EXPECT_LE(needed, label->contentsRect().width()) << label->text().toStdString();
    }
    for (QPushButton* button : area->findChildren<QPushButton*>()) {
      if (!button->isVisibleTo(area)) continue;
      EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
  }

  // `inner`'s rectangle in `outer`'s coordinates.
  static QRect rect_in(QWidget* inner, QWidget* outer) {
    return QRect(inner->mapTo(outer, QPoint(0, 0)), inner->size());
  }

  // The tooltip shown for the list cell (row, column), empty when none.
  QString tip_at(int row, int column) {
    QToolTip::hideText();
    ListView* list = tree();
    const QRect cell = list->visualRect(list->row_model()->index(row, column));
    QHelpEvent event(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
};

TEST_F(FitTest, TheSearchBarKeepsEveryTextWholeAndTheEntryClearOfItsButton) {
  open_smallest();
  QWidget* bar = find<QWidget>(QStringLiteral("search_bar"));
  ASSERT_NE(bar, nullptr);
  expect_nothing_cut(bar);
  const QRect entry = rect_in(search_entry(), bar);
  EXPECT_LE(entry.right(), rect_in(button("search_btn"), bar).left());
  for (QWidget* part : bar->findChildren<QWidget*>())
    EXPECT_TRUE(bar->rect().contains(rect_in(part, bar))) << part->objectName().toStdString();
  // At a larger window the entry is thirty characters wide again.
  root->resize(1366, 768);
  settle();
  EXPECT_GT(search_entry()->width(), entry.width());
}

TEST_F(FitTest, LongNamesEndInAnEllipsisWithTheWholeNameAsTooltip) {
  open_smallest();
  ASSERT_EQ(listed_reg_nos(), QStringList({"L-1", "D-1"}));
  // A text that fits has no tooltip (asked first: a tooltip once shown fades out only later).
  EXPECT_EQ(tip_at(0, 0), QString());
  EXPECT_EQ(tip_at(0, 3), QString());
  // The course, shorter than the names, takes what the short columns spare and shows whole.
  EXPECT_EQ(tip_at(1, 4), QString());
  // The cells keep the whole texts: actions take the number and name as listed.
  EXPECT_EQ(tree()->cell(0, 2), QString::fromStdString(kLongLatin));
  EXPECT_EQ(tip_at(0, 2), QString::fromStdString(kLongLatin));
  EXPECT_EQ(tip_at(1, 2), QString::fromStdString(kLongDevanagari));
}

TEST_F(FitTest, TheListShowsAScrollBarWhenRowsDoNotFitAndScrollsWithTheWheel) {
  open_smallest();
  EXPECT_FALSE(tree()->verticalScrollBar()->isVisible()) << "two rows fit";
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(
        store::register_student(student("M-" + std::to_string(i), "Student " + std::to_string(i))).ok);
  search_for(QString());
  settle();
  settle();
  QScrollBar* bar = tree()->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible()) << tree()->row_count() << " rows, list " << tree()->height()
                                << " high, range " << bar->maximum() << ", window " << root->height();
  ASSERT_EQ(bar->value(), 0);

  QWidget* viewport = tree()->viewport();
  const QPointF at = viewport->rect().center();
  QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &down);
  EXPECT_GT(bar->value(), 0);

  // Also once the registration form, a scrollable area, has been built: the list under the pointer
  // takes the wheel.
  click_tab(notebook(), 1);
  click_tab(notebook(), 0);
  settle();
  const int scrolled = bar->value();
  QWheelEvent again(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &again);
  EXPECT_GT(bar->value(), scrolled);
}

TEST_F(FitTest, TheDeleteQuestionAndTheEditTitleQuoteAHugeNameShortened) {
  const QString huge = QString(252000, QLatin1Char('N'));
  register_all({student("H-1", huge.toStdString())});
  open_smallest();
  click_row(2);
  boxes->answers.push_back(false);
  click(button("delete_btn"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  const QString asked = boxes->shown[0].text;
  EXPECT_LT(asked.size(), 200);
  EXPECT_TRUE(asked.startsWith("Permanently delete student 'NNNN")) << asked.left(80).toStdString();
  EXPECT_TRUE(asked.contains(QStringLiteral("…' (H-1)?\nThis will remove all attendance and fee records!")))
      << asked.toStdString();
  click(button("edit_btn"));
  settle();
  auto* dialog = find<QWidget>(QStringLiteral("edit_student_dialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_LT(dialog->windowTitle().size(), 100);
  EXPECT_TRUE(dialog->windowTitle().startsWith("Edit Student - NNNN"));
  EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("student_name"))->text(), huge);

  // A name of ordinary length is quoted whole, Devanagari as well.
  boxes->shown.clear();
  click_row(1);
  boxes->answers.push_back(false);
  click(button("delete_btn"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, QString::fromStdString("Permanently delete student '" + kLongDevanagari +
                                                         "' (D-1)?\nThis will remove all attendance and fee "
                                                         "records!"));
}

TEST_F(FitTest, TheRegistrationFormKeepsEveryInputInsideItsPanel) {
  open_smallest();
  click_tab(notebook(), 1);
  settle();
  auto* form = find<QWidget>(QStringLiteral("registration_form"));
  ASSERT_NE(form, nullptr);
  expect_nothing_cut(form);
  int inputs = 0;
  for (QWidget* frame : form->findChildren<QWidget*>()) {
    if (!frame->property("field_frame").toBool()) continue;
    QWidget* panel = frame->parentWidget();
    for (QWidget* input : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (input->objectName().isEmpty() || input->objectName() == QLatin1String("field_label")) continue;
      ++inputs;
      const QRect in_panel = rect_in(input, panel);
      EXPECT_TRUE(panel->contentsRect().contains(in_panel))
          << input->objectName().toStdString() << " at " << in_panel.x() << "," << in_panel.y() << " "
          << in_panel.width() << "x" << in_panel.height() << " in " << panel->contentsRect().width() << "x"
          << panel->contentsRect().height() << " " << panel->objectName().toStdString();
    }
  }
  EXPECT_GE(inputs, 15);
}

TEST_F(FitTest, TheEditWindowShowsEveryLabelWholeWithLongValues) {
  open_smallest();
  click_row(1);
  click(button("edit_btn"));
  settle();
  auto* dialog = find<QWidget>(QStringLiteral("edit_student_dialog"));
  ASSERT_NE(dialog, nullptr);
  expect_nothing_cut(dialog);
  EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("address"))->text(),
            QString::fromStdString(kLongDevanagari + ", काठमाडौं"));
}

}  // namespace
}  // namespace students_test
