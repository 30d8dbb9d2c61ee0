// One click on "Students" until the screen is painted, against a bare list of the same rows: the
// same search read from the store into the shared row model under a plain QTreeView, laid into the
// content area and painted. Large institute (2,000 students). Target: within 1.3x.
//
//   build/bench/bench/students_bench

#include <benchmark/benchmark.h>

#include <QLayout>
#include <QTreeView>
#include <memory>
#include <vector>

#include "bench/gui_support/screen_bench.h"
#include "store/students.h"
#include "ui/shell/list_view.h"
#include "ui/shell/row_model.h"
#include "ui/students/students_screen.h"

namespace {

benchgui::SignedIn* g_window = nullptr;

// The list of the Students screen shown now, if it is shown.
ListView* listed() {
  auto* shown = g_window->app->shown_screen<StudentsScreen>();
  return shown ? shown->findChild<ListView*>(QStringLiteral("student_tree")) : nullptr;
}

void click_to_painted(benchmark::State& state) {
  benchgui::SignedIn& window = *g_window;
  NavItem* students = window.item(QStringLiteral("Students"));
  QFrame* content = window.app->main_content;
  std::unique_ptr<QTreeView> bare;
  std::unique_ptr<RowModel> bare_model;

  benchgui::paired(
      state,
      [&] {
        benchgui::SignedIn::click(students);
        benchgui::paint_now(window.app->current_frame);
      },
      [&] {
        bare.reset();
        bare_model.reset();
        std::vector<ListRow> rows;
        for (const auto& s : store::search_students(""))
          rows.push_back({{QString::fromStdString(s.reg_no), QString::fromStdString(s.admission_no),
                           QString::fromStdString(s.student_name), QString::fromStdString(s.gender),
                           QString::fromStdString(s.course), QString::fromStdString(s.student_number)},
                          {}});
        bare_model = std::make_unique<RowModel>();
        bare_model->set_headings({"Reg No", "Admission", "Name", "Gender", "Course", "Contact"});
        bare_model->set_rows(std::move(rows));
        bare = std::make_unique<QTreeView>(content);
        bare->setUniformRowHeights(true);
        bare->setRootIsDecorated(false);
        bare->setModel(bare_model.get());
        // As large as the screen's own list, so both paint the same rows.
        if (auto* list = listed()) bare->setGeometry(QRect(list->mapTo(content, QPoint(0, 0)), list->size()));
        bare->show();
        benchgui::paint_now(bare.get());
        bare->hide();
      });
  // The figures count only if the click really built the screen with every student.
  ListView* list = listed();
  if (!list || list->row_count() != bench::InstituteSize{}.students || !bare ||
      bare_model->row_count() != list->row_count())
    state.SkipWithError("the click did not show the full Students screen");
}

}  // namespace

int main(int argc, char** argv) {
  benchgui::Application qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchgui::InstituteFolder data("students-bench", bench::InstituteSize{});
  benchgui::SignedIn window;
  g_window = &window;
  benchgui::add_paired("students/click_to_painted_vs_bare_list", click_to_painted);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window = nullptr;
  return 0;
}
