/*
 * Shows a text of any length by decoding just the lines and columns asked for, straight from a
 * mapped file or a held copy. A TextSource owns the bytes and their LineIndex, which a worker
 * thread fills while a timer on the window's side polls it. A file being loaded waits in pending_,
 * moves to shown_ once it is whole or has taken long enough, and the text it replaced stays in
 * previous_ until the load succeeds. The scroll bars hold the view's position, and anchor_ and
 * cursor_ hold the selection in lines and UTF-16 columns.
 */
#include "ui/admin/mapped_text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "common/utf8.h"
#include "ui/admin/line_index.h"
#include "ui/admin/mapped_read.h"
#include "ui/shell/event_guard.h"

namespace {

constexpr int kMargin = 4;           // around the text, as a plain-text editor's document has
constexpr int kRevealAfterMs = 100;  // a file checked by then never shows before it is whole
constexpr int kPollMs = 15;

// Bytes [begin, end) without the line break at their end.
struct LineBytes {
  const char* data;
  std::uint64_t begin;
  std::uint64_t end;
  std::uint64_t content_end = 0;

  // LF is taken off before CR, so a CR LF loses both bytes while a lone CR or LF loses one. The
  // end of the text may have no break at all.
  void operator()() {
    std::uint64_t e = end;
    if (e > begin && data[e - 1] == '\n') --e;
    if (e > begin && data[e - 1] == '\r') --e;
    content_end = e;
  }
};

// UTF-16 units of the character that begins with `lead` (0 for a continuation byte).
int units_of(unsigned char lead) {
  if ((lead & 0xC0) == 0x80) return 0;
  // Lead bytes from 0xF0 up begin four-byte sequences, for characters past U+FFFF, which QString
  // holds as a surrogate pair.
  return lead >= 0xF0 ? 2 : 1;
}

// Copies the part of a line from `column` on, at most `units` long, run through read_mapped.
struct SliceCopy {
  const char* data;
  std::uint64_t begin;
  std::uint64_t end;  // the line's content, break excluded
  qint64 column;
  qint64 units;
  char* out;
  std::uint64_t room;
  std::uint64_t copied = 0;
  qint64 column_at = 0;

  // Walks from the start of the line, since columns are UTF-16 units and the bytes are UTF-8. With
  // widths 1, 1, 2, 1 and `column` 3, the first two characters bring `at` to 2 and the third would
  // bring it to 4, so the copy begins at that third character and column_at is 2. A column past
  // the end copies nothing and leaves column_at at the line's length.
  void operator()() {
    std::uint64_t p = begin;
    qint64 at = 0;
    while (p < end) {
      const int w = units_of(static_cast<unsigned char>(data[p]));
      if (w > 0) {
        if (at + w > column) break;
        at += w;
      }
      ++p;
    }
    column_at = at;
    std::uint64_t q = p;
    qint64 taken = 0;
    while (q < end && q - p < room) {
      const int w = units_of(static_cast<unsigned char>(data[q]));
      // Only a lead byte can stop the copy: continuation bytes count 0 and follow their character,
      // so none is split by the limit of units.
      if (w > 0 && taken + w > units) break;
      taken += w;
      ++q;
    }
    std::memcpy(out, data + p, q - p);
    copied = q - p;
  }
};

struct PlainCopy {
  const char* from;
  char* to;
  std::uint64_t length;
  void operator()() { std::memcpy(to, from, length); }
};

}  // namespace

// One text the view can show: a file mapped into memory, or a small text held in it, with the
// index of its lines (built on a worker thread for a file).
class TextSource {
 public:
  // Indexes the text before returning, without a thread, so such a source is done from the start.
  explicit TextSource(const QString& text) : owned_(text.toUtf8()) {
    data_ = owned_.constData();
    size_ = static_cast<std::uint64_t>(owned_.size());
    outcome_ = index_lines(data_, size_, index_, cancel_);
    done_ = true;
  }

  // Null with `error` filled when the file cannot be opened or mapped. Otherwise it returns at
  // once, with the pass over the lines still going on in the worker.
  static std::unique_ptr<TextSource> map(const QString& path, QString& error) {
    std::unique_ptr<TextSource> source(new TextSource);
    if (QFileInfo(path).isDir()) {
      error = QStringLiteral("%1 is a folder").arg(path);
      return nullptr;
    }
    source->file_.setFileName(path);
    if (!source->file_.open(QIODevice::ReadOnly)) {
      error = source->file_.errorString();
      return nullptr;
    }
    const qint64 size = source->file_.size();
    // A mapping of no bytes cannot be made, so an empty file keeps a null data_ and size 0, which
    // the index turns into one empty line.
    if (size > 0) {
      uchar* mapped = source->file_.map(0, size);
      if (!mapped) {
        error = source->file_.errorString();
        return nullptr;
      }
      source->data_ = reinterpret_cast<const char*>(mapped);
      source->size_ = static_cast<std::uint64_t>(size);
    }
    // The worker holds a plain pointer, good for as long as it runs because the destructor joins
    // it; moving the unique_ptr does not move the object. outcome_ is written before the release
    // store, so whoever sees done() true can read it without a lock.
    source->thread_ = std::thread([s = source.get()] {
      s->outcome_ = index_lines(s->data_, s->size_, s->index_, s->cancel_);
      s->done_.store(true, std::memory_order_release);
    });
    return source;
  }

  // The worker must have ended before file_ goes, as that takes the mapping away under its reads.
  // Cancelling is noticed between pieces, so the join waits for one piece at the longest.
  ~TextSource() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
  }

  const LineIndex& index() const { return index_; }
  bool done() const { return done_.load(std::memory_order_acquire); }
  // Once done().
  const LineScan& outcome() const { return outcome_; }

  // Line content from `column` on, at most `units` long; `column_at` is where it begins (before
  // `column` when that falls inside a character of two units). Empty where the file has gone.
  QByteArray slice(const LineIndex::Span& span, qint64 column, qint64 units, qint64& column_at) const {
    column_at = 0;
    LineBytes line{data_, span.begin, span.end};
    if (!mapped::read_mapped(line)) return {};
    // A UTF-16 unit takes at most 3 bytes of UTF-8, and a pair takes 4, so this holds whatever
    // `units` allows: 80 units get 244 bytes. The buffer is made outside the guarded reads because
    // it has a destructor.
    const auto room = static_cast<std::uint64_t>(std::max<qint64>(0, units)) * 3 + 4;
    QByteArray out(static_cast<qsizetype>(std::min(room, line.content_end - span.begin)), Qt::Uninitialized);
    SliceCopy copy{data_,
                   span.begin,
                   line.content_end,
                   column,
                   units,
                   out.data(),
                   static_cast<std::uint64_t>(out.size())};
    if (!mapped::read_mapped(copy)) return {};
    out.truncate(static_cast<qsizetype>(copy.copied));
    column_at = copy.column_at;
    return out;
  }

  // Line content, at most `limit` bytes of it; `cut` tells whether there was more.
  QByteArray content(const LineIndex::Span& span, std::uint64_t limit, bool& cut) const {
    cut = false;
    LineBytes line{data_, span.begin, span.end};
    if (!mapped::read_mapped(line)) return {};
    std::uint64_t length = line.content_end - span.begin;
    if (length > limit) {
      length = limit;
      cut = true;
    }
    QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
    PlainCopy copy{data_ + span.begin, out.data(), length};
    if (!mapped::read_mapped(copy)) return {};
    // The byte limit may fall inside a character; its first bytes are dropped so that decoding
    // does not end in a replacement character.
    if (cut)
      out.chop(
          static_cast<qsizetype>(common::incomplete_utf8_tail(std::string_view(out.data(), out.size()))));
    return out;
  }

 private:
  TextSource() = default;

  QByteArray owned_;
  QFile file_;  // unmaps when it goes
  const char* data_ = nullptr;
  std::uint64_t size_ = 0;
  LineIndex index_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  LineScan outcome_;
  std::thread thread_;
};

MappedTextView::MappedTextView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(2);
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, guarded(this, [this] { poll(); }));
  autoscroll_.setInterval(50);
  connect(&autoscroll_, &QTimer::timeout, this, guarded(this, [this] { autoscroll(); }));
  // Has to come before setPlainText(), whose refresh needs the row and column counts.
  measure();
  setPlainText(QString());
}

MappedTextView::~MappedTextView() = default;

void MappedTextView::setPlainText(const QString& text) {
  abandon_load();
  shown_ = std::make_unique<TextSource>(text);
  restore({});
}

// Drops a load still under way, without calling its `done`, even if the new file then cannot be
// opened. In that case the new `done` is called before this returns and the text on show stays.
// Otherwise it is called later, from the poll timer, when the whole file has been checked.
void MappedTextView::load_file(const QString& path, Done done) {
  abandon_load();
  QString error;
  std::unique_ptr<TextSource> source = TextSource::map(path, error);
  if (!source) {
    if (done) done(error, 0);
    return;
  }
  pending_ = std::move(source);
  loading_ = true;
  done_ = std::move(done);
  since_load_.start();
  poll_.start();
}

// Before the file is revealed, dropping pending_ is enough, as the screen has not changed. After
// that the half-read file is in shown_, so the earlier text comes back with its scroll position
// and selection. Replacing the source also stops its worker.
void MappedTextView::abandon_load() {
  if (!loading_) return;
  loading_ = false;
  poll_.stop();
  done_ = {};
  if (pending_) {
    pending_.reset();
  } else {
    shown_ = std::move(previous_);
    restore(previous_state_);
  }
  previous_.reset();
}

void MappedTextView::poll() {
  TextSource* loading = pending_ ? pending_.get() : shown_.get();
  if (!loading_ || !loading) {
    poll_.stop();
    return;
  }
  if (loading->done()) {
    end_load();
    return;
  }
  // The file also stays hidden while no line has a known end, so one long line without a break
  // appears only when its pass is over.
  if (pending_ && since_load_.elapsed() >= kRevealAfterMs && pending_->index().line_count() > 0) reveal();
  if (!pending_) refresh();
}

void MappedTextView::reveal() {
  // Saved before restore({}) below resets the scroll bars and the selection.
  previous_state_ = state();
  previous_ = std::move(shown_);
  shown_ = std::move(pending_);
  restore({});
}

void MappedTextView::end_load() {
  TextSource* loaded = pending_ ? pending_.get() : shown_.get();
  const LineScan outcome = loaded->outcome();
  // Taken out of the member and called as the very last step, with loading_ already false, so that
  // it may start another load without this one undoing it.
  Done done = std::exchange(done_, {});
  loading_ = false;
  poll_.stop();
  QString error;
  if (outcome.ending == LineScan::Ending::complete) {
    // A file checked before it was shown appears whole here. One already on show keeps the scroll
    // position and selection the user has given it meanwhile.
    if (pending_) reveal();
    previous_.reset();
    refresh();
  } else {
    if (outcome.ending == LineScan::Ending::not_utf8) {
      char where[96];
      std::snprintf(where, sizeof where, "the file is not valid UTF-8 text (byte 0x%02X at offset %llu)",
                    outcome.byte, static_cast<unsigned long long>(outcome.at));
      error = QString::fromLatin1(where);
    } else {
      error = QStringLiteral("the file became shorter while it was read");
    }
    if (pending_) {
      pending_.reset();
    } else {
      shown_ = std::move(previous_);
      restore(previous_state_);
    }
    previous_.reset();
  }
  if (done) done(error, error.isEmpty() ? line_count() : 0);
}

MappedTextView::Shown MappedTextView::state() const {
  return {first_visible_line(), horizontalScrollBar()->value(), anchor_, cursor_};
}

void MappedTextView::restore(const Shown& shown) {
  anchor_ = shown.anchor;
  cursor_ = shown.cursor;
  refresh();
  verticalScrollBar()->setValue(static_cast<int>(std::min<qint64>(shown.first, INT_MAX)));
  horizontalScrollBar()->setValue(shown.column);
  viewport()->update();
}

// Counts only whole rows and columns: 308 pixels of height less the margins, with 15-pixel lines,
// give 20 rows. The minimum of 1 keeps the later divisions and page steps valid when the view is
// tiny or not laid out yet.
void MappedTextView::measure() {
  const QFontMetrics metrics(font());
  line_height_ = std::max(1, metrics.lineSpacing());
  char_width_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
  rows_ = std::max(1, (viewport()->height() - 2 * kMargin) / line_height_);
  columns_ = std::max(1, (viewport()->width() - 2 * kMargin) / char_width_);
}

void MappedTextView::refresh() {
  const qint64 lines = line_count();
  // Scroll bars count in int: lines past that are not reached (over two thousand million of them).
  QScrollBar* vertical = verticalScrollBar();
  vertical->setPageStep(rows_);
  vertical->setRange(0, static_cast<int>(std::clamp<qint64>(lines - rows_, 0, INT_MAX)));
  // Counted in bytes with the line break, which is never less than the UTF-16 columns. The bar
  // therefore reaches the end of each line, and goes further past it when the longest has
  // non-ASCII text.
  const qint64 longest = shown_ ? static_cast<qint64>(shown_->index().longest_line()) : 0;
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setPageStep(columns_);
  horizontal->setRange(0, static_cast<int>(std::clamp<qint64>(longest - columns_ + 1, 0, INT_MAX)));
  viewport()->update();
}

qint64 MappedTextView::line_count() const { return shown_ ? shown_->index().line_count() : 0; }

QString MappedTextView::line(qint64 n) const {
  if (!shown_ || n < 0 || n >= line_count()) return {};
  bool cut = false;
  return QString::fromUtf8(shown_->content(shown_->index().span(n), UINT64_MAX, cut));
}

QString MappedTextView::toPlainText() const {
  const qint64 lines = line_count();
  if (lines == 0) return {};
  return selected_text_between({0, 0}, {lines - 1, LLONG_MAX}, LLONG_MAX, nullptr);
}

qint64 MappedTextView::first_visible_line() const { return verticalScrollBar()->value(); }

QStringList MappedTextView::visible_lines() const {
  QStringList lines;
  const qint64 first = first_visible_line();
  const qint64 last = std::min(line_count(), first + rows_);
  for (qint64 n = first; n < last; ++n) lines << line(n);
  return lines;
}

void MappedTextView::scroll_to_line(qint64 n) {
  verticalScrollBar()->setValue(static_cast<int>(std::clamp<qint64>(n, 0, INT_MAX)));
}

QPoint MappedTextView::point_of(Position at) const {
  const qint64 row = at.line - first_visible_line();
  const qint64 column = at.column - horizontalScrollBar()->value();
  return {kMargin + static_cast<int>(column * char_width_),
          kMargin + static_cast<int>(row * line_height_) + line_height_ / 2};
}

void MappedTextView::select_all() {
  const qint64 lines = line_count();
  anchor_ = {0, 0};
  cursor_ = {std::max<qint64>(0, lines - 1), LLONG_MAX};
  viewport()->update();
}

QString MappedTextView::selected_text(qint64 limit, bool* cut) const {
  return selected_text_between(std::min(anchor_, cursor_), std::max(anchor_, cursor_), limit, cut);
}

// `limit` counts UTF-8 bytes, with one added per line for its break, and includes the part of the
// first line before from.column. With a limit of 10, lines of 4, 4 and 2 bytes leave 5, then 0, so
// the text ends after the second line and `cut` is set. Breaks come out as LF whatever the file
// had, and a column of LLONG_MAX is clamped to the line's end.
QString MappedTextView::selected_text_between(Position from, Position to, qint64 limit, bool* cut) const {
  if (cut) *cut = false;
  QString text;
  if (!shown_ || from == to) return text;
  const qint64 last = std::min(to.line, line_count() - 1);
  auto left = static_cast<std::uint64_t>(std::max<qint64>(0, limit));
  for (qint64 n = from.line; n <= last; ++n) {
    bool short_of_room = false;
    const QByteArray bytes = shown_->content(shown_->index().span(n), left, short_of_room);
    left -= std::min<std::uint64_t>(left, static_cast<std::uint64_t>(bytes.size()) + 1);
    const QString whole = QString::fromUtf8(bytes);
    const qsizetype begin =
        n == from.line ? static_cast<qsizetype>(std::min<qint64>(from.column, whole.size())) : 0;
    const qsizetype end = n == to.line
                              ? static_cast<qsizetype>(std::clamp<qint64>(to.column, begin, whole.size()))
                              : whole.size();
    if (n > from.line) text += QLatin1Char('\n');
    text += QStringView(whole).mid(begin, end - begin);
    if (short_of_room || (left == 0 && n < last)) {
      if (cut) *cut = true;
      break;
    }
  }
  return text;
}

void MappedTextView::copy() {
  if (!has_selection()) return;
  bool cut = false;
  const QString text = selected_text(kCopyLimit, &cut);
  QGuiApplication::clipboard()->setText(text);
  if (cut)
    QToolTip::showText(
        mapToGlobal(QPoint(width() / 2, height() / 2)),
        QStringLiteral("Only the first %1 MB of the selection were copied.").arg(kCopyLimit >> 20), this);
}

QSize MappedTextView::sizeHint() const {
  const int frame = 2 * frameWidth();
  return {QAbstractScrollArea::sizeHint().width(), 15 * line_height_ + 2 * kMargin + frame};
}

void MappedTextView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  if (!shown_) return;
  const qint64 first = first_visible_line();
  const int column = horizontalScrollBar()->value();
  // One more than the whole rows, for the line partly visible at the bottom. Fetching them
  // together takes the index's lock once per paint.
  std::vector<LineIndex::Span> spans(static_cast<std::size_t>(rows_) + 1);
  const qint64 count = shown_->index().spans(first, spans.data(), static_cast<qint64>(spans.size()));
  const Position from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
  QTextCharFormat selected;
  selected.setBackground(palette().color(QPalette::Highlight));
  selected.setForeground(palette().color(QPalette::HighlightedText));
  painter.setPen(palette().color(QPalette::Text));
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  for (qint64 i = 0; i < count; ++i) {
    const qint64 n = first + i;
    qint64 column_at = 0;
    const QString text =
        QString::fromUtf8(shown_->slice(spans[static_cast<std::size_t>(i)], column, columns_ + 2, column_at));
    QTextLayout layout(text, font());
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<QTextLayout::FormatRange> ranges;
    if (from != to && n >= from.line && n <= to.line) {
      const qint64 begin = n == from.line ? from.column : 0;
      const qint64 end = n == to.line ? to.column : LLONG_MAX;
      // Selection columns count from the start of the line, the layout's from column_at: with the
      // slice at 40, columns 50 to 60 become 10 to 20.
      const qint64 b = std::clamp<qint64>(begin - column_at, 0, text.size());
      const qint64 e = std::clamp<qint64>(end - column_at, 0, text.size());
      if (e > b) ranges.append({static_cast<int>(b), static_cast<int>(e - b), selected});
    }
    // The slice may begin one unit left of the scroll position, inside a surrogate pair, and is
    // then drawn one cell further left. For a line shorter than the scroll position column_at is
    // its length, which places its end outside the view, where the selected cell is skipped.
    const QPointF at(kMargin + static_cast<double>(column_at - column) * char_width_,
                     kMargin + static_cast<double>(i) * line_height_);
    layout.draw(&painter, at, ranges);
    // A selected line break shows as a selected cell after the line's text.
    if (from != to && n >= from.line && n < to.line) {
      const double x = at.x() + layout.lineAt(0).naturalTextWidth();
      if (x + char_width_ > 0)
        painter.fillRect(QRectF(x, at.y(), char_width_, line_height_), palette().color(QPalette::Highlight));
    }
  }
}

void MappedTextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  measure();
  refresh();
}

void MappedTextView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    measure();
    refresh();
    updateGeometry();
  }
}

// Nothing needs shifting, since painting takes the top line and left column from the scroll bars
// each time.
void MappedTextView::scrollContentsBy(int, int) { viewport()->update(); }

MappedTextView::Position MappedTextView::position_at(QPoint point) const {
  const qint64 lines = line_count();
  if (lines == 0 || !shown_) return {};
  // Division rounds toward zero, so a point just above the text would count as row 0; -1 names the
  // line above instead.
  const qint64 row = (point.y() - kMargin) >= 0 ? (point.y() - kMargin) / line_height_ : -1;
  const qint64 n = std::clamp<qint64>(first_visible_line() + row, 0, lines - 1);
  const int column = horizontalScrollBar()->value();
  qint64 column_at = 0;
  // The same slice and layout as in paintEvent, so that the character found is the one drawn under
  // the pointer.
  const QString text =
      QString::fromUtf8(shown_->slice(shown_->index().span(n), column, columns_ + 2, column_at));
  QTextLayout layout(text, font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  const double x = point.x() - (kMargin + static_cast<double>(column_at - column) * char_width_);
  return {n, column_at + line.xToCursor(x)};
}

// Arrow and page keys move the scroll bars and leave the selection alone. Home goes to the left
// edge, and with Ctrl to the first line too; End does something only with Ctrl.
void MappedTextView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copy();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    select_all();
    return;
  }
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  switch (event->key()) {
    case Qt::Key_Up:
      vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
      return;
    case Qt::Key_Down:
      vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return;
    case Qt::Key_PageUp:
      vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
      return;
    case Qt::Key_PageDown:
      vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
      return;
    case Qt::Key_Home:
      if (event->modifiers() & Qt::ControlModifier) vertical->setValue(0);
      horizontal->setValue(0);
      return;
    case Qt::Key_End:
      if (event->modifiers() & Qt::ControlModifier) vertical->setValue(vertical->maximum());
      return;
    case Qt::Key_Left:
      horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
      return;
    case Qt::Key_Right:
      horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

void MappedTextView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const Position at = position_at(event->position().toPoint());
  // With Shift the old anchor stays, so the click extends the selection.
  if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = at;
  cursor_ = at;
  dragging_ = true;
  drag_point_ = event->position().toPoint();
  viewport()->update();
}

void MappedTextView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  drag_to(event->position().toPoint());
}

// Keeps the true point for autoscroll(), which needs the distance outside, but looks up a clamped
// one. That may lie one character beyond either side, so the selection can reach past the edge
// while the text scrolls.
void MappedTextView::drag_to(QPoint point) {
  drag_point_ = point;
  const QRect inside = viewport()->rect();
  if (inside.contains(point)) {
    autoscroll_.stop();
  } else if (!autoscroll_.isActive()) {
    autoscroll_.start();
  }
  cursor_ = position_at(QPoint(std::clamp(point.x(), -char_width_, inside.width() + char_width_),
                               std::clamp(point.y(), 0, inside.height() - 1)));
  viewport()->update();
}

// With 15-pixel lines, a pointer 40 pixels above the view moves it 1 + 40 / 15 = 3 lines per tick;
// sideways the step is fixed.
void MappedTextView::autoscroll() {
  if (!dragging_) {
    autoscroll_.stop();
    return;
  }
  const QRect inside = viewport()->rect();
  // Faster the further out the pointer is.
  if (drag_point_.y() < 0)
    verticalScrollBar()->setValue(verticalScrollBar()->value() - 1 - (-drag_point_.y()) / line_height_);
  else if (drag_point_.y() >= inside.height())
    verticalScrollBar()->setValue(verticalScrollBar()->value() + 1 +
                                  (drag_point_.y() - inside.height()) / line_height_);
  if (drag_point_.x() < 0)
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 2);
  else if (drag_point_.x() >= inside.width())
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 2);
  // The text has moved under a pointer that may be still, so the selection's end is looked up
  // again.
  drag_to(drag_point_);
}

void MappedTextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging_) {
    drag_to(event->position().toPoint());
    // Cleared after drag_to(), which starts the autoscroll timer again if the button is let go
    // outside the view.
    dragging_ = false;
    autoscroll_.stop();
  }
}

void MappedTextView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The whole line: an SQL statement is a line of the backup.
  if (event->button() != Qt::LeftButton) return;
  const Position at = position_at(event->position().toPoint());
  anchor_ = {at.line, 0};
  cursor_ = {at.line, LLONG_MAX};
  // Keeps pointer moves before the second release from shrinking the selected line.
  dragging_ = false;
  viewport()->update();
}

void MappedTextView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copying = menu.addAction(QStringLiteral("&Copy"), this, guarded(this, [this] { copy(); }));
  // Shown beside the entry; while the menu is closed, keyPressEvent handles these keys.
  copying->setShortcut(QKeySequence::Copy);
  copying->setEnabled(has_selection());
  QAction* all = menu.addAction(QStringLiteral("Select All"), this, guarded(this, [this] { select_all(); }));
  all->setShortcut(QKeySequence::SelectAll);
  menu.exec(event->globalPos());
}
