#pragma once
// A read-only view of a text file that never holds the file in memory: the file is mapped, its
// lines are indexed on a worker thread (the view shows and scrolls what is indexed so far), and
// only the lines in sight are decoded and painted. Scrolling counts lines, so any number of them
// stays reachable; the font is expected to be monospaced (columns are UTF-16 units).
//
// A file that turns out not to be UTF-8, or that gets shorter while it is indexed, is not shown:
// the view goes back to what it showed before and reports why. A small file is checked to the end
// before it is shown; a large one is shown after a moment and taken back if its end is faulty.

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class TextSource;

class MappedTextView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  struct Position {
    qint64 line = 0;
    qint64 column = 0;  // UTF-16 units from the line's start
    friend bool operator==(const Position&, const Position&) = default;
    friend auto operator<=>(const Position&, const Position&) = default;
  };
  // How a file load ended: an empty error and the line count, or what went wrong.
  using Done = std::function<void(const QString& error, qint64 lines)>;
  // A copy holds at most this many bytes of the file.
  static constexpr qint64 kCopyLimit = 16 << 20;

  explicit MappedTextView(QWidget* parent = nullptr);
  ~MappedTextView() override;

  // Shows a small text held in memory; ends any load.
  void setPlainText(const QString& text);
  // Shows the file at `path` as it is indexed; `done` hears how the load ended (at once when the
  // file cannot be opened). A later load or setPlainText() ends this one without calling `done`.
  void load_file(const QString& path, Done done);
  bool loading() const { return loading_; }

  // Lines of the text shown (while loading: those indexed so far).
  qint64 line_count() const;
  QString line(qint64 n) const;
  // The whole text, lines joined by "\n"; meant for small texts.
  QString toPlainText() const;

  qint64 first_visible_line() const;
  // Lines that fit in the view whole.
  int visible_line_count() const { return rows_; }
  QStringList visible_lines() const;
  void scroll_to_line(qint64 n);
  // Where the text position is painted, in the viewport's coordinates (middle of the line's height).
  QPoint point_of(Position at) const;

  bool has_selection() const { return anchor_ != cursor_; }
  void select_all();
  // The selected text, lines joined by "\n"; at most `limit` bytes of the file are read (then
  // `cut` is set and the text ends with the last whole character that fitted).
  QString selected_text(qint64 limit = kCopyLimit, bool* cut = nullptr) const;
  // Puts the selected text on the clipboard (at most kCopyLimit bytes of the file).
  void copy();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct Shown {
    qint64 first = 0;
    int column = 0;
    Position anchor, cursor;
  };
  void poll();
  void reveal();
  void end_load();
  void abandon_load();
  void refresh();
  void measure();
  Shown state() const;
  QString selected_text_between(Position from, Position to, qint64 limit, bool* cut) const;
  void restore(const Shown& shown);
  Position position_at(QPoint point) const;
  void drag_to(QPoint point);
  void autoscroll();

  std::unique_ptr<TextSource> shown_;
  // While a load runs: what was shown before it, back in view if the load fails.
  std::unique_ptr<TextSource> previous_;
  Shown previous_state_;
  // A file being indexed that is not in view yet.
  std::unique_ptr<TextSource> pending_;
  bool loading_ = false;
  Done done_;
  QTimer poll_;
  QElapsedTimer since_load_;

  Position anchor_, cursor_;
  bool dragging_ = false;
  QPoint drag_point_;
  QTimer autoscroll_;

  int line_height_ = 1;
  int char_width_ = 1;
  int rows_ = 1;
  int columns_ = 1;
};
