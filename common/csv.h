#pragma once
// Comma-separated text for spreadsheets (RFC 4180), Qt-free: every list's "Export to CSV…" writes
// through it, so the quoting lives in this one place.

#include <string>
#include <string_view>

namespace common {

// Written once at the start of a file, so that spreadsheets read the text as UTF-8 (names in
// Devanagari) rather than in the system's legacy code page.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Appends `field` as one cell: as it is when it needs nothing; in double quotes, with every quote
// doubled, when it holds a comma, a quote, a CR or a LF.
//
// A cell that begins with "=", "+", "-", "@", a tab or a CR is read by spreadsheets as a formula,
// which a name or a particulars text typed by anyone could use to run commands on the office
// computer. Such a field is written quoted with an apostrophe in front ("'=1+2"), the common defence:
// the cell then holds text and the spreadsheet shows the apostrophe with it. A plain number keeps its
// sign unchanged ("-250.00" stays a negative amount), since a spreadsheet reads it as a number and
// never as a formula.
void append_csv_field(std::string& out, std::string_view field);

// A CSV text built record by record: the byte-order mark, then each record's fields separated by
// commas and ended with CR LF (the last record too).
class CsvText {
 public:
  CsvText() : text_(kUtf8ByteOrderMark) {}

  // The next field of the current record.
  void field(std::string_view text) {
    if (!at_record_start_) text_ += ',';
    at_record_start_ = false;
    append_csv_field(text_, text);
  }
  void end_record() {
    text_ += "\r\n";
    at_record_start_ = true;
  }
  void reserve(std::size_t bytes) { text_.reserve(bytes); }

  const std::string& text() const { return text_; }
  // The text, moved out; the builder is then empty.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  bool at_record_start_ = true;
};

}  // namespace common
