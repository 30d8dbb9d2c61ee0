// One click on "Students" until the screen is painted, and until every student is listed, against a
// bare list of the same rows: the same search read from the store into the shared row model under a
// plain QTreeView with the screen list's size, row height and column widths, painted in a window of
// its own. At 2,000 and at 20,000 students. Target: within 1.3x.
//
//   build/bench/bench/students_bench

#include <benchmark/benchmark.h>

#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui_support/screen_bench.h"
#include "store/students.h"
#include "ui/shell/list_view.h"
#include "ui/shell/row_model.h"
#include "ui/students/students_screen.h"

namespace {

benchgui::SignedIn* g_window = nullptr;
benchgui::BareWindow* g_bare = nullptr;

void click_to_painted(benchmark::State& state, const benchgui::InstituteFolder* data) {
  data->enter();
  benchgui::SignedIn& window = *g_window;
  NavItem* students = window.item(QStringLiteral("Students"));
  QFrame* content = window.app->main_content;
  const int expected = data->size.students;
  std::unique_ptr<QTreeView> bare;
  std::unique_ptr<RowModel> bare_model;
  const auto shown_list = [&]() -> ListView* {
    auto* shown = window.app->shown_screen<StudentsScreen>();
    return shown ? shown->findChild<ListView*>(QStringLiteral("student_tree")) : nullptr;
  };

  benchgui::screen_vs_bare(
      state,
      [&] {
        benchgui::SignedIn::click(students);
        benchgui::first_frame(window.app->current_frame);
      },
      [&] { return shown_list() && shown_list()->row_count() == expected; },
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
        bare = std::make_unique<QTreeView>(g_bare->area());
        bare->setUniformRowHeights(true);
        bare->setRootIsDecorated(false);
        bare->setModel(bare_model.get());
        if (ListView* list = shown_list()) benchgui::match_list(bare.get(), bare_model.get(), list, content);
        bare->show();
        benchgui::paint_now(bare.get());
      });
  // The figures count only if the click really built the screen with every student.
  if (!shown_list() || shown_list()->row_count() != expected || !bare_model ||
      bare_model->row_count() != expected)
    state.SkipWithError("the click did not show the full Students screen");
}

}  // namespace

int main(int argc, char** argv) {
  benchgui::Application qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::vector<std::unique_ptr<benchgui::InstituteFolder>> folders;
  for (const benchgui::Size& size : benchgui::kSizes)
    folders.push_back(
        std::make_unique<benchgui::InstituteFolder>(std::string("students-bench-") + size.name, size.size));
  folders.front()->enter();
  benchgui::SignedIn window;
  g_window = &window;
  benchgui::BareWindow bare(window.app->main_content);
  g_bare = &bare;
  for (std::size_t i = 0; i < folders.size(); ++i)
    benchmark::RegisterBenchmark(
        (std::string("students/") + benchgui::kSizes[i].name + "/click_vs_read_and_bare_list").c_str(),
        click_to_painted, folders[i].get())
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window = nullptr;
  return 0;
}
