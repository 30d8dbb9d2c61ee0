#pragma once
// Shared arrangements of the Dashboard and Reports tests: students, fee entries and marks written
// through the store (or straight into the file where the store has no way to write them), and
// what a chart shows.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <string>

#include "common/dates.h"
#include "store/attendance.h"
#include "store/fees.h"
#include "store/students.h"
#include "tests/support/records.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sql_helpers.h"
#include "ui/dashboard/after_first_paint.h"
#include "ui/shell/fit_label.h"
#include "ui/shell/visual_chart.h"

// Readable failure messages for lists of texts.
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << "{\"" << texts.join("\", \"").toStdString() << "\"}";
}

namespace dashboard_test {

using testsupport::run_sql;
using testsupport::settle;

using testsupport::today;

using testsupport::add_student;

inline void pay(const std::string& reg_no, double amount, const std::string& date = "2026-01-10") {
  store::add_fee(reg_no, amount, "Monthly fee", date, "Paid");
}

inline void waive(const std::string& reg_no, double amount, const std::string& date = "2026-01-10") {
  store::add_fee(reg_no, amount, "Discount", date, "Discount");
}

// `count` marks of `status` for the student, one a day from day `first` of `month` on.
inline void marks(const std::string& reg_no, const std::string& month, const std::string& status, int count,
                  int first = 1) {
  for (int day = first; day < first + count; ++day) {
    char date[16];
    std::snprintf(date, sizeof date, "%s-%02d", month.c_str(), day);
    store::mark_student_attendance(reg_no, date, status);
  }
}

// Empties the tables the two screens read, keeping accounts and courses.
inline void forget_records() {
  run_sql("DELETE FROM students; DELETE FROM fees; DELETE FROM student_attendance; DELETE FROM course_fees");
}

// The texts of a card or box, top to bottom.
inline QStringList texts_of(QWidget* holder) {
  QStringList texts;
  auto labels = holder->findChildren<QLabel*>();
  std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
  for (QLabel* label : labels) texts << label->text();
  return texts;
}

// What a drawn chart shows: category labels under the bars and value labels above them, left to
// right.
struct ChartTexts {
  QStringList labels;
  QStringList values;
  bool operator==(const ChartTexts&) const = default;
};

inline void PrintTo(const ChartTexts& c, std::ostream* out) {
  *out << "labels {" << c.labels.join(", ").toStdString() << "} values {" << c.values.join(", ").toStdString()
       << "}";
}

inline ChartTexts chart_texts(VisualChart* chart) {
  ChartTexts shown;
  QGraphicsScene* scene = chart->scene();
  if (!scene) return shown;
  std::vector<QGraphicsSimpleTextItem*> texts;
  for (QGraphicsItem* item : scene->items())
    if (auto* text = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item)) texts.push_back(text);
  if (texts.empty()) return shown;
  const qreal baseline_row = std::max_element(texts.begin(), texts.end(),
                                              [](auto* a, auto* b) { return a->pos().y() < b->pos().y(); })[0]
                                 ->pos()
                                 .y();
  std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) {
    return a->sceneBoundingRect().center().x() < b->sceneBoundingRect().center().x();
  });
  for (auto* text : texts) (text->pos().y() == baseline_row ? shown.labels : shown.values) << text->text();
  return shown;
}

// Every widget named `name` under `root`, left to right (then top to bottom), as a user reads a row.
template <class T = QWidget>
QList<T*> in_order(QObject* root, const QString& name) {
  QList<T*> found = root->findChildren<T*>(name);
  std::sort(found.begin(), found.end(), [](T* a, T* b) {
    const QPoint pa = a->mapTo(a->window(), QPoint());
    const QPoint pb = b->mapTo(b->window(), QPoint());
    return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
  });
  return found;
}

// The two charts under `root`: students per class, then revenue.
struct Charts {
  VisualChart* classes = nullptr;
  VisualChart* revenue = nullptr;
};
inline Charts charts_in(QObject* root) {
  const QList<QFrame*> frames = in_order<QFrame>(root, QStringLiteral("chart_frame"));
  if (frames.size() != 2) {
    ADD_FAILURE() << "expected two charts, found " << frames.size();
    return {};
  }
  return {frames[0]->findChild<VisualChart*>(), frames[1]->findChild<VisualChart*>()};
}

// The text of the label named `name` inside `holder`.
inline QString label_text(QWidget* holder, const QString& name) {
  auto* label = holder->findChild<QLabel*>(name);
  if (!label) {
    ADD_FAILURE() << "no label " << name.toStdString();
    return {};
  }
  return label->text();
}

// The labels shown under `root` whose text is cut: neither drawn whole within the label's width
// nor elided with the whole text as its tooltip. Each as "name: text".
inline QStringList cut_labels(QWidget* root) {
  QStringList cut;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) continue;
    const int room = label->contentsRect().width();
    if (auto* fit = qobject_cast<FitLabel*>(label)) {
      const QString shown = fit->shown_text();
      const bool inside = QFontMetrics(fit->shown_font()).horizontalAdvance(shown) <= room;
      if (inside && (shown == label->text() || label->toolTip() == label->text())) continue;
    } else if (label->fontMetrics().horizontalAdvance(label->text()) <= room) {
      continue;
    }
    cut << label->objectName() + ": " + label->text();
  }
  return cut;
}

// The window at the declared minimum size.
inline void minimum_size(QWidget* window) {
  window->setWindowState(Qt::WindowNoState);
  window->resize(1100, 680);
  settle();
}

// What a drawn chart's category labels show, left to right: the text and its tooltip.
struct ShownLabel {
  QString text;
  QString tooltip;
  QRectF box;
};
inline std::vector<ShownLabel> category_labels(VisualChart* chart) {
  std::vector<ShownLabel> shown;
  if (!chart->scene()) return shown;
  qreal baseline = 0;
  for (QGraphicsItem* item : chart->scene()->items())
    if (qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item)) baseline = std::max(baseline, item->pos().y());
  for (QGraphicsItem* item : chart->scene()->items())
    if (auto* text = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item); text && text->pos().y() == baseline)
      shown.push_back({text->text(), text->toolTip(), text->sceneBoundingRect()});
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.box.x() < b.box.x(); });
  return shown;
}

inline bool blank(VisualChart* chart) { return chart->scene() && chart->scene()->items().isEmpty(); }

// Lets the chart timers come due; whether `chart` has something drawn then.
inline bool wait_for_drawing(VisualChart* chart) {
  testsupport::pass_time(1000);
  return !blank(chart);
}

}  // namespace dashboard_test
