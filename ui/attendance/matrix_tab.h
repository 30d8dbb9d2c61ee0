#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "store/attendance.h"
#include "store/read_session.h"
#include "store/students.h"

class MatrixView;
class QLineEdit;
class QPushButton;

// The "📊 Matrix" tab: today's four counts, the status buttons and every student against the days
// of one month. Marking is the screen's work: a status button only reports which status was
// chosen.
class MatrixTab : public QWidget {
  Q_OBJECT
 public:
  // What the tab shows at its first paint besides the matrix's marks: every student (the count and
  // the rows) and today's counts; read once per build, since loading another month changes neither.
  struct FirstReads {
    std::vector<store::StudentBasic> students;
    store::CountMap today;
  };
  static FirstReads read_first();
  MatrixTab(QWidget* page, FirstReads first);

  // Refills the matrix for the month typed in month_entry: the first kFirstRows students at once,
  // the others between paints, kSliceRows at first and each later page twice the one before, up to
  // kLargestSlice (few turns, each one a relayout of the rows so far and a paint; none long).
  void load_matrix_data();
  // True while students wait to be added to the matrix.
  bool is_filling() const;

  // More rows than a maximised window shows.
  static constexpr std::size_t kFirstRows = 60;
  // A few milliseconds of reading and filling, so the window keeps painting and taking input.
  static constexpr std::size_t kSliceRows = 300;
  static constexpr std::size_t kLargestSlice = 4800;
  // Registration numbers of the selected rows, top to bottom.
  QStringList selected_reg_nos() const;

  // Days shown with a mark or "-" for the trimmed month text: the Gregorian length of a
  // "year-month" text whose month is 1 to 12, else 31.
  static int day_count(const QString& month_text);
  static constexpr int kDays = 31;

 signals:
  void status_chosen(const QString& status);

 private:
  void fill(std::vector<store::StudentBasic> students);
  // The next `count` students after `after_ms`: the first page after the paint of the rows shown
  // at once, each later one on the next turn of the event loop.
  void fill_later(std::size_t count, int after_ms);
  void append_rows(std::size_t count);

  QLineEdit* month_entry = nullptr;
  MatrixView* matrix_tree = nullptr;
  QPushButton* present_btn = nullptr;
  QPushButton* absent_btn = nullptr;
  QPushButton* late_btn = nullptr;
  QPushButton* load_btn = nullptr;

  // The fill under way: the students in order, how many are in the matrix, the month asked for.
  std::vector<store::StudentBasic> students_;
  std::size_t filled_ = 0;
  std::string month_;
  int shown_days_ = kDays;
  std::size_t fill_generation_ = 0;
  // The connection the pages of the fill share; none once every student is in.
  std::unique_ptr<store::ReadSession> pages_;
};
