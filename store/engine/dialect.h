#pragma once
// SQL written in SQLite's spelling, rewritten for PostgreSQL. Internal to the store.
//
// Understood, outside string literals, quoted names and comments:
// - parameters `?` and `?N` become `$N` (a bare `?` takes the largest number so far plus one);
// - `rowid` becomes `row_id`, the insertion-order column every server table has;
// - `INSERT OR REPLACE INTO t (cols) VALUES ...` (and `REPLACE INTO`) becomes an insert that, on a
//   key conflict, overwrites the row and gives it a new place at the end of the storage order;
// - `INSERT OR IGNORE INTO ...` becomes `INSERT INTO ... ON CONFLICT DO NOTHING`;
// - `a [NOT] LIKE b` becomes `a COLLATE "C" [NOT] ILIKE b ESCAPE ''`: letter case ignored for A-Z only,
//   no escape character, as SQLite's LIKE;
// - `a [NOT] GLOB 'pattern'` (a literal pattern) becomes an anchored regular expression match;
// - `strftime(format, value, modifiers...)` and `date(value, modifiers...)` call the server's own
//   functions, which read YYYY-MM-DD[ HH:MM[:SS[.f]]] as SQLite does and know the modifiers
//   '±N day(s)', '±N month(s)', '±N year(s)' and 'start of month' and the formats %Y, %m, %d, %%;
// - `typeof(x)` gives SQLite's names ('integer', 'real', 'text', 'null', 'blob');
// - `ifnull(` becomes `COALESCE(`;
// - `INDEXED BY name` and `NOT INDEXED` (hints to SQLite's planner) are left out;
// - `CAST(x AS REAL)` and `CAST(x AS INTEGER)` become double precision and bigint.
// Left as written, because both engines agree: `||`, whole-number division (7 / 2 = 3, -7 / 2 = -3),
// COALESCE, SUM, COUNT, length, ltrim, substr, LIMIT.

#include <string>

namespace store::engine {

struct ServerSql {
  std::string text;
  int parameters = 0;  // the largest parameter number used
};

// Failures (a construct it cannot translate) are thrown as store::Error naming it.
ServerSql server_dialect(const std::string& sqlite_sql);

}  // namespace store::engine
