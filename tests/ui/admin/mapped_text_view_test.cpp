#include "ui/admin/mapped_text_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/admin/line_index.h"
#include "ui/shell/building_blocks.h"

namespace {

namespace fs = std::filesystem;

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Loaded {
  QString error;
  qint64 lines = -1;
};

class MappedTextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.setFont(courier(10));
    view.resize(400, 300);
    view.show();
    QCoreApplication::processEvents();
  }

  Loaded load(const QString& path) {
    Loaded loaded;
    bool heard = false;
    view.load_file(path, [&](const QString& error, qint64 lines) {
      loaded = {error, lines};
      heard = true;
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(heard && !view.loading(), 60000); }();
    return loaded;
  }

  MappedTextView view;
};

// Line i of the many-lines file; the breaks after it take turns between LF, CR LF and CR.
std::string nth_line(int i) {
  return "INSERT INTO t VALUES (" + std::to_string(i) + ", 'é " + std::to_string(i * 7) + "');";
}
const char* const kBreaks[] = {"\n", "\r\n", "\r"};

TEST_F(MappedTextViewTest, ManyLinesAreCountedExactlyScrolledToTheEndAndCopiedAsSelected) {
  constexpr int kLines = 150000;  // several pieces of indexing and many sealed groups of starts
  std::string bytes;
  for (int i = 0; i < kLines; ++i) bytes += nth_line(i) + (i + 1 < kLines ? kBreaks[i % 3] : "");
  write_file("many.sql", bytes);

  const Loaded loaded = load("many.sql");
  EXPECT_EQ(loaded.error, "");
  EXPECT_EQ(loaded.lines, kLines);
  EXPECT_EQ(view.line_count(), kLines);

  // The end, by the keyboard as by the scroll position: the last screenful ends with the last line.
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  const QStringList shown = view.visible_lines();
  ASSERT_EQ(shown.size(), view.visible_line_count());
  EXPECT_EQ(view.first_visible_line(), kLines - view.visible_line_count());
  EXPECT_EQ(shown.back(), QString::fromStdString(nth_line(kLines - 1)));
  EXPECT_EQ(shown.front(), QString::fromStdString(nth_line(kLines - view.visible_line_count())));
  view.viewport()->grab();  // paints the last lines

  // A drag from the fourth character of one visible line to the sixth of a later one.
  view.scroll_to_line(70000);
  const qint64 top = view.first_visible_line();
  ASSERT_EQ(top, 70000);
  const QPoint from = view.point_of({top + 1, 3}), to = view.point_of({top + 4, 5});
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(view.viewport(), to);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
  QString expected = QString::fromStdString(nth_line(70001)).mid(3) + "\n";
  for (int i = 70002; i < 70004; ++i) expected += QString::fromStdString(nth_line(i)) + "\n";
  expected += QString::fromStdString(nth_line(70004)).left(5);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

  // Everything, with the breaks as single "\n".
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  QString whole = QString::fromStdString(bytes);
  whole.replace("\r\n", "\n").replace('\r', '\n');
  EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);

  // A copy past the limit stops at a whole character and says it was cut.
  bool cut = false;
  EXPECT_EQ(view.selected_text(10, &cut), whole.left(10));
  EXPECT_TRUE(cut);
  const QString at_e = view.selected_text(27, &cut);  // "é" is bytes 26 and 27 of the first line
  EXPECT_EQ(at_e, whole.left(26));
  EXPECT_TRUE(cut);
}

TEST(LineIndexTest, BreaksAndUtf8AcrossPiecesOfThePass) {
  const std::string block(1 << 20, 'x');  // one piece of the pass
  struct Case {
    std::string text;
    std::vector<std::string> lines;  // or, when empty, the offset of the first fault
    std::uint64_t bad_at = 0;
  } cases[] = {
      {"", {""}},
      {"a\r\n\r\rb\n", {"a", "", "", "b", ""}},
      {block.substr(1) + "\r\nz", {block.substr(1), "z"}},                     // CR LF across two pieces
      {block.substr(1) + "\xC3\xA9\nz", {block.substr(1) + "\xC3\xA9", "z"}},  // é across two pieces
      {block + block + block + "\xFF", {}, 3u << 20},
      {"ok\n\xE2\x82", {}, 3},  // cut off by the end
  };
  for (const Case& c : cases) {
    LineIndex index;
    const std::atomic<bool> cancel{false};
    const LineScan scan = index_lines(c.text.data(), c.text.size(), index, cancel);
    if (c.lines.empty()) {
      EXPECT_EQ(scan.ending, LineScan::Ending::not_utf8);
      EXPECT_EQ(scan.at, c.bad_at);
      EXPECT_FALSE(index.finished());
      continue;
    }
    ASSERT_EQ(scan.ending, LineScan::Ending::complete);
    ASSERT_EQ(index.line_count(), static_cast<std::int64_t>(c.lines.size()));
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const LineIndex::Span span = index.span(static_cast<std::int64_t>(i));
      std::string line = c.text.substr(span.begin, span.end - span.begin);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      EXPECT_EQ(line, c.lines[i]) << i;
    }
  }
}

TEST_F(MappedTextViewTest, AFileCutShortWhileMappedNeitherCrashesTheViewNorTheIndex) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += nth_line(i) + "\n";
  write_file("shrinking.sql", bytes);
  ASSERT_EQ(load("shrinking.sql").error, "");
  const qint64 lines = view.line_count();

  fs::resize_file("shrinking.sql", 100);
  // Lines the file no longer has read as empty; the ones it still has stay.
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  view.viewport()->grab();
  EXPECT_EQ(view.line_count(), lines);
  EXPECT_EQ(view.visible_lines().back(), "");
  EXPECT_EQ(view.line(0), QString::fromStdString(nth_line(0)));
  view.select_all();
  EXPECT_TRUE(view.selected_text().startsWith(QString::fromStdString(nth_line(0) + "\n")));

  // Indexing a mapping whose file shrank first reports it instead of failing.
  write_file("shrinking.sql", bytes);
  QFile file("shrinking.sql");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const uchar* mapped = file.map(0, file.size());
  ASSERT_NE(mapped, nullptr);
  fs::resize_file("shrinking.sql", 0);
  LineIndex index;
  const std::atomic<bool> cancel{false};
  const LineScan scan = index_lines(reinterpret_cast<const char*>(mapped),
                                    static_cast<std::uint64_t>(bytes.size()), index, cancel);
  EXPECT_EQ(scan.ending, LineScan::Ending::shortened);
  EXPECT_FALSE(index.finished());
}

TEST_F(MappedTextViewTest, AFileThatFailsLeavesTheTextShownBefore) {
  view.setPlainText("before\n");
  struct Case {
    std::string name, bytes;
    QString error;
  } cases[] = {
      {"late.sql", std::string(3 << 20, 'x') + "\n\xC0\x80",
       "the file is not valid UTF-8 text (byte 0xC0 at offset 3145729)"},
      {"folder.sql", "", "folder.sql is a folder"},
  };
  fs::create_directory("folder.sql");
  for (const Case& c : cases) {
    if (!c.bytes.empty()) write_file(c.name, c.bytes);
    EXPECT_EQ(load(QString::fromStdString(c.name)).error, c.error);
    EXPECT_EQ(view.toPlainText(), "before\n");
  }
}

}  // namespace
