#include "store/engine/server_schema.h"

#include <algorithm>
#include <cctype>

namespace store::engine {
namespace {

// Text compares by code points, as on the file, whatever the server database's locale: every text
// column is declared with the "C" collation. Declared references are left out: the file does not
// enforce them, so a mark for an unknown student is stored there too. Every table gets `row_id`, the
// insertion order that `rowid` means on the file; where the file's rowid is the key, so is row_id.
constexpr const char* kText = "TEXT COLLATE \"C\"";

struct TableDdl {
  const char* name;
  const char* key;
  bool order_is_key;
  std::string columns;
};

std::vector<TableDdl> tables_in_order() {
  const std::string t = kText;
  const std::string nn = t + " NOT NULL";
  const std::string order = ", row_id BIGSERIAL NOT NULL UNIQUE";
  return {
      {"employees", "emp_id", false,
       "emp_id " + t + " PRIMARY KEY, name " + nn + ", department " + nn + ", designation " + nn + order},
      {"attendance", "id", true,
       "id BIGSERIAL PRIMARY KEY, emp_id " + nn + ", date " + nn + ", time " + nn + ", status " + nn +
           ", row_id BIGINT GENERATED ALWAYS AS (id) STORED"},
      {"teachers", "teacher_id", false,
       "teacher_id " + t + " PRIMARY KEY, name " + nn + ", department " + nn + ", designation " + nn +
           ", contact " + t + ", email " + t + order},
      {"students", "reg_no", false,
       "reg_no " + t + " PRIMARY KEY, admission_no " + nn + ", symbol_no " + nn + ", academic_year " + nn +
           ", student_name " + nn + ", gender " + nn + ", course " + nn + ", student_number " + nn +
           ", photo " + t + ", address " + nn + ", see_year " + t + ", see_grade " + t + ", father_name " +
           t + ", mother_name " + t + ", emergency_contact " + t + order},
      {"student_attendance", "id", true,
       "id BIGSERIAL PRIMARY KEY, reg_no " + nn + ", date " + nn + ", status " + nn +
           ", row_id BIGINT GENERATED ALWAYS AS (id) STORED"},
      {"fees", "invoice_no", true,
       "invoice_no BIGSERIAL PRIMARY KEY, reg_no " + nn + ", amount DOUBLE PRECISION NOT NULL, description " +
           t + ", date " + nn + ", status " + nn + ", row_id BIGINT GENERATED ALWAYS AS (invoice_no) STORED"},
      {"course_fees", "course_name", false,
       "course_name " + t + " PRIMARY KEY, monthly_fee DOUBLE PRECISION NOT NULL" + order},
      {"courses", "course_name", false, "course_name " + t + " PRIMARY KEY" + order},
      {"users", "username", false, "username " + t + " PRIMARY KEY, password " + nn + ", role " + nn + order},
      {"receipts", "receipt_no", false,
       "receipt_no " + t + " PRIMARY KEY, receipt_date " + nn + ", reg_no " + nn + ", student_name " + nn +
           ", course " + nn + ", symbol_no " + nn + ", dues_particulars " + nn +
           ", total_dues DOUBLE PRECISION NOT NULL, discount DOUBLE PRECISION NOT NULL, "
           "net_payable DOUBLE PRECISION NOT NULL, received DOUBLE PRECISION NOT NULL, "
           "balance DOUBLE PRECISION NOT NULL, month " +
           nn + ", pay_method " + nn + ", particulars " + nn +
           ", paid_invoice_no BIGINT, discount_invoice_no BIGINT, saved_by " + nn + ", saved_at " + nn +
           order},
  };
}

// The same groups as on the file: each stops at its first failing addition.
constexpr const char* kUpgradeGroup1[] = {"see_year", "see_grade"};
constexpr const char* kUpgradeGroup2[] = {"father_name", "mother_name", "emergency_contact"};

constexpr const char* kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_student_attendance_date ON student_attendance (date)",
    "CREATE INDEX IF NOT EXISTS idx_student_attendance_reg_date ON student_attendance (reg_no, date)",
    "CREATE INDEX IF NOT EXISTS idx_fees_reg_no ON fees (reg_no)",
    "CREATE INDEX IF NOT EXISTS idx_fees_date ON fees (date)",
    "CREATE INDEX IF NOT EXISTS idx_fees_status_reg_invoice ON fees (status, reg_no, invoice_no, amount)",
    "CREATE INDEX IF NOT EXISTS idx_students_reg_name ON students (reg_no, student_name)",
};

// SQLite's date reading and the modifiers the store uses, so that both engines compute the same
// months. A value SQLite cannot read gives null; a modifier or format this does not know is a failure
// rather than a silent difference.
constexpr const char* kFunctions[] = {
    R"(CREATE OR REPLACE FUNCTION orvinta_date(value text, VARIADIC modifiers text[] DEFAULT '{}')
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
  part text[]; y int; m int; d int; n int; q int; modifier text; day date; moved boolean := false;
BEGIN
  part := regexp_match(value, '^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?$');
  IF part IS NULL THEN RETURN NULL; END IF;
  y := part[1]::int; m := part[2]::int; d := part[3]::int;
  IF m NOT BETWEEN 1 AND 12 OR d NOT BETWEEN 1 AND 31 OR coalesce(part[4]::int, 0) > 23
     OR coalesce(part[5]::int, 0) > 59 OR coalesce(part[6]::int, 0) > 59 THEN
    RETURN NULL;
  END IF;
  FOREACH modifier IN ARRAY modifiers LOOP
    modifier := lower(btrim(modifier));
    part := regexp_match(modifier, '^([+-]?\d+) +(day|month|year)s?$');
    IF modifier = 'start of month' THEN
      d := 1;
    ELSIF part IS NULL THEN
      RAISE EXCEPTION 'The date modifier "%" is not known on the server.', modifier;
    ELSE
      n := part[1]::int;
      IF part[2] = 'day' THEN
        day := make_date(y, m, 1) + (d - 1) + n;
        y := extract(year FROM day); m := extract(month FROM day); d := extract(day FROM day);
      ELSE
        IF part[2] = 'year' THEN n := n * 12; END IF;
        m := m + n;
        q := floor((m - 1)::numeric / 12);
        y := y + q; m := m - 12 * q;
      END IF;
    END IF;
    moved := true;
  END LOOP;
  -- A date without modifiers is given as read; after one, an overflowing day runs into the next month.
  IF moved THEN
    day := make_date(y, m, 1) + (d - 1);
    y := extract(year FROM day); m := extract(month FROM day); d := extract(day FROM day);
  END IF;
  RETURN lpad(y::text, 4, '0') || '-' || lpad(m::text, 2, '0') || '-' || lpad(d::text, 2, '0');
END $f$)",
    R"(CREATE OR REPLACE FUNCTION orvinta_strftime_general(format text, value text, VARIADIC modifiers text[] DEFAULT '{}')
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
  day text; result text := ''; i int := 1; c text;
BEGIN
  day := orvinta_date(value, VARIADIC modifiers);
  IF day IS NULL OR format IS NULL THEN RETURN NULL; END IF;
  WHILE i <= length(format) LOOP
    c := substr(format, i, 1);
    IF c = '%' THEN
      i := i + 1;
      c := substr(format, i, 1);
      IF c = 'Y' THEN result := result || substr(day, 1, 4);
      ELSIF c = 'm' THEN result := result || substr(day, 6, 2);
      ELSIF c = 'd' THEN result := result || substr(day, 9, 2);
      ELSIF c = '%' THEN result := result || '%';
      ELSE RAISE EXCEPTION 'The strftime format "%%%" is not known on the server.', c;
      END IF;
    ELSE
      result := result || c;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN result;
END $f$)",
    // A date as stored, without modifiers, in %Y %m %d: the same answer from one expression that the
    // planner puts inline, where a PL/pgSQL call costs tens of microseconds a row (a month's revenue
    // over every fee entry took seconds). A bare YYYY-MM-DD of ASCII digits with a month and day in
    // range is one the pattern accepts, and it is checked far more cheaply than the pattern (which
    // stays for every other text), as is a format of a single field, taken as it stands.
    R"(CREATE OR REPLACE FUNCTION orvinta_strftime(format text, value text, VARIADIC modifiers text[] DEFAULT '{}')
RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE
  WHEN cardinality(modifiers) = 0 AND format ~ '^(?:[^%\x01]|%[Ymd%])*$' THEN
    CASE WHEN (value LIKE '____-__-__' AND translate(value, '0123456789', '') = '--'
               AND substr(value, 6, 2) COLLATE "C" BETWEEN '01' AND '12'
               AND substr(value, 9, 2) COLLATE "C" BETWEEN '01' AND '31')
           OR value ~ '^\d{4}-(?:0[1-9]|1[0-2])-(?:0[1-9]|[12]\d|3[01])(?:[ T](?:[01]\d|2[0-3]):[0-5]\d(?::[0-5]\d(?:\.\d+)?)?)?$'
      THEN CASE
        WHEN format = '%m' THEN substr(value, 6, 2)
        WHEN format = '%Y' THEN substr(value, 1, 4)
        WHEN format = '%d' THEN substr(value, 9, 2)
        WHEN format = '%Y-%m' THEN substr(value, 1, 7)
        ELSE replace(replace(replace(replace(replace(format, '%%', chr(1)), '%Y', substr(value, 1, 4)),
                                     '%m', substr(value, 6, 2)), '%d', substr(value, 9, 2)), chr(1), '%') END END
  ELSE orvinta_strftime_general(format, value, VARIADIC modifiers) END
$f$)",
    R"(CREATE OR REPLACE FUNCTION orvinta_typeof(value anyelement) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE
  WHEN value IS NULL THEN 'null'
  WHEN pg_typeof(value) IN ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype, 'boolean'::regtype)
    THEN 'integer'
  WHEN pg_typeof(value) IN ('real'::regtype, 'double precision'::regtype, 'numeric'::regtype) THEN 'real'
  WHEN pg_typeof(value) = 'bytea'::regtype THEN 'blob'
  ELSE 'text' END
$f$)",
    // A literal or parameter of no declared type is text, as on the file.
    R"(CREATE OR REPLACE FUNCTION orvinta_typeof(value text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN value IS NULL THEN 'null' ELSE 'text' END
$f$)",
};

bool same_name(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

void run_group(Connection& db, const auto& columns) {
  for (const char* column : columns) {
    // A failed statement spoils the server's transaction; the savepoint keeps the rest of it.
    db.exec("SAVEPOINT upgrade");
    try {
      db.exec(std::string("ALTER TABLE students ADD COLUMN ") + column + " " + kText);
      db.exec("RELEASE SAVEPOINT upgrade");
    } catch (const Failure& failure) {
      if (failure.connection_lost()) throw;
      db.exec("ROLLBACK TO SAVEPOINT upgrade");
      db.exec("RELEASE SAVEPOINT upgrade");
      return;
    }
  }
}

}  // namespace

std::optional<ServerTable> server_table(const std::string& name) {
  for (const TableDdl& table : tables_in_order())
    if (same_name(table.name, name)) return ServerTable{table.name, {table.key}, table.order_is_key};
  return std::nullopt;
}

void create_server_schema(Connection& db) {
  Transaction transaction(db);
  make_server_schema(db);
  transaction.commit();
}

void make_server_schema(Connection& db) {
  const std::vector<TableDdl> tables = tables_in_order();
  auto create = [&](const TableDdl& table) {
    db.exec(std::string("CREATE TABLE IF NOT EXISTS ") + table.name + " (" + table.columns + ")");
  };
  for (std::size_t i = 0; i < 4; ++i) create(tables[i]);
  run_group(db, kUpgradeGroup1);
  run_group(db, kUpgradeGroup2);
  for (std::size_t i = 4; i < tables.size(); ++i) create(tables[i]);
  for (const char* sql : kIndexes) db.exec(sql);
  for (const char* sql : kFunctions) db.exec(sql);
}

}  // namespace store::engine
