/*
 * Rewrites a SQLite statement as PostgreSQL text. The statement is split into tokens, which are
 * then walked once, with helpers that look ahead for the end of an operand, while output pieces
 * are appended to a list; words that mean the same on both sides pass through. The conflict clause
 * of an upsert is built along the way but put in last, because it follows the values. Forms the
 * walk recognises but cannot translate, such as a GLOB pattern that is not a literal, throw.
 */
#include "store/engine/dialect.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "store/engine/server_schema.h"
#include "store/types.h"

namespace store::engine {
namespace {

enum class T { space, word, quoted, string, number, param, punct };

// Comments count as space and keep their text, so joined tokens give back the statement, except
// that names in backticks or brackets turn into double-quoted ones.
struct Token {
  T kind;
  std::string text;
  int number = 0;  // of a parameter
};

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// `word` must be lower-case. A quoted name never matches, so a quoted column called like is not
// taken for the operator.
bool is(const Token& t, const char* word) {
  if (t.kind != T::word) return false;
  const std::string_view w(word);
  return t.text.size() == w.size() && std::equal(t.text.begin(), t.text.end(), w.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

bool is_punct(const Token& t, const char* text) { return t.kind == T::punct && t.text == text; }

std::vector<Token> tokenize(const std::string& sql) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  const std::size_t n = sql.size();
  // Returns the index just past the closing quote. A doubled quote belongs to the text, so 'it''s'
  // is one token; brackets have no such doubling.
  auto until = [&](std::size_t from, char close) {
    std::size_t j = from + 1;
    while (j < n) {
      if (sql[j] == close) {
        if (close != ']' && j + 1 < n && sql[j + 1] == close) {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    throw Error("Unterminated quote in SQL: " + sql);
  };
  while (i < n) {
    const char c = sql[i];
    std::size_t j = i + 1;
    T kind = T::punct;
    if (std::isspace(static_cast<unsigned char>(c))) {
      while (j < n && std::isspace(static_cast<unsigned char>(sql[j]))) ++j;
      kind = T::space;
    } else if (c == '-' && j < n && sql[j] == '-') {
      while (j < n && sql[j] != '\n') ++j;
      kind = T::space;
    } else if (c == '/' && j < n && sql[j] == '*') {
      const std::size_t end = sql.find("*/", j + 1);
      j = end == std::string::npos ? n : end + 2;
      kind = T::space;
    } else if (c == '\'') {
      j = until(i, '\'');
      kind = T::string;
    } else if (c == '"' || c == '`' || c == '[') {
      j = until(i, c == '[' ? ']' : c);
      kind = T::quoted;
    } else if (c == '?') {
      while (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
      kind = T::param;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && j < n && std::isdigit(static_cast<unsigned char>(sql[j])))) {
      // A sign belongs to the number only right after an e, so 1e-5 is one token and 1-5 is three.
      while (j < n && (word_char(sql[j]) || sql[j] == '.' ||
                       ((sql[j] == '+' || sql[j] == '-') && (sql[j - 1] == 'e' || sql[j - 1] == 'E'))))
        ++j;
      kind = T::number;
    } else if (word_char(c)) {
      while (j < n && word_char(sql[j])) ++j;
      kind = T::word;
    } else if (j < n) {
      const std::string two = sql.substr(i, 2);
      if (two == "||" || two == "<>" || two == "<=" || two == ">=" || two == "!=" || two == "==") ++j;
    }
    Token token{kind, sql.substr(i, j - i)};
    if (kind == T::quoted && token.text.front() != '"')
      token.text = "\"" + token.text.substr(1, token.text.size() - 2) + "\"";
    if (kind == T::param && token.text.size() > 1) token.number = std::stoi(token.text.substr(1));
    tokens.push_back(std::move(token));
    i = j;
  }
  return tokens;
}

// Gives tokens.size() or more at the end of the statement, so check the result before using it as
// an index.
std::size_t next_sig(const std::vector<Token>& tokens, std::size_t i) {
  ++i;
  while (i < tokens.size() && tokens[i].kind == T::space) ++i;
  return i;
}

// The index of the parenthesis that closes the one at `open`.
std::size_t closing(const std::vector<Token>& tokens, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < tokens.size(); ++i) {
    if (is_punct(tokens[i], "(")) ++depth;
    if (is_punct(tokens[i], ")") && --depth == 0) return i;
  }
  throw Error("Unbalanced parentheses in SQL.");
}

// The last token of the primary that starts after `i`: a parenthesised group, a call, a qualified
// name, or one token.
std::size_t primary_end(const std::vector<Token>& tokens, std::size_t i) {
  std::size_t j = next_sig(tokens, i);
  if (j >= tokens.size()) throw Error("LIKE without a pattern in SQL.");
  if (is_punct(tokens[j], "(")) return closing(tokens, j);
  if (tokens[j].kind == T::word || tokens[j].kind == T::quoted) {
    // Steps over dots, so in s.f(x) the name ends at f and the primary at the closing parenthesis
    // of the call.
    std::size_t k = next_sig(tokens, j);
    while (k < tokens.size() && is_punct(tokens[k], ".")) {
      j = next_sig(tokens, k);
      k = next_sig(tokens, j);
    }
    if (k < tokens.size() && is_punct(tokens[k], "(")) return closing(tokens, k);
  }
  return j;
}

// The last token of a pattern: primaries joined by ||.
std::size_t operand_end(const std::vector<Token>& tokens, std::size_t i) {
  // For '%' || lower(?) || '%' this is the last '%', the place an ESCAPE clause has to follow.
  std::size_t end = primary_end(tokens, i);
  for (std::size_t k = next_sig(tokens, end); k < tokens.size() && is_punct(tokens[k], "||");
       k = next_sig(tokens, end))
    end = primary_end(tokens, k);
  return end;
}

std::string unquote_name(const Token& t) {
  if (t.kind == T::quoted) return t.text.substr(1, t.text.size() - 2);
  return t.text;
}

std::string quote_literal(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// SQLite's GLOB pattern as an anchored regular expression.
std::string glob_regex(const std::string& literal) {
  const std::string pattern = literal.substr(1, literal.size() - 2);  // doubled quotes stay doubled
  // The anchors are needed because GLOB matches the whole text while ~ finds a match anywhere. For
  // example, '[^a]?.*' becomes '^[^a].\..*$'.
  std::string out = "^";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '*') {
      out += ".*";
    } else if (c == '?') {
      out += '.';
    } else if (c == '[') {
      std::size_t j = i + 1;
      std::string set = "[";
      if (j < pattern.size() && pattern[j] == '^') set += pattern[j++];
      // Right after the opening, ] is a member of the set and not its end, so it is escaped to
      // mean the same in the regular expression.
      if (j < pattern.size() && pattern[j] == ']') set += "\\]", ++j;
      while (j < pattern.size() && pattern[j] != ']') {
        if (pattern[j] == '\\') set += '\\';
        set += pattern[j++];
      }
      if (j >= pattern.size()) throw Error("Unclosed [ in a GLOB pattern.");
      out += set + "]";
      i = j;
    } else {
      if (std::string_view(".^$|()+{}\\").find(c) != std::string_view::npos) out += '\\';
      out += c;
    }
  }
  return "'" + out + "$'";
}

bool is_by(const std::vector<Token>& tokens, std::size_t i) {
  return i < tokens.size() && is(tokens[i], "by");
}

struct Upsert {
  std::string clause;
};

// Builds the conflict clause that stands in for OR REPLACE. For a table keyed by id whose storage
// order is its key, columns (id, name) give ON CONFLICT (id) DO UPDATE SET name = EXCLUDED.name.
// The key comes from the server schema, since the statement does not name it, and the column list
// is required because the assignments are built from it.
Upsert replace_clause(const std::vector<Token>& tokens, std::size_t into, const std::string& sql) {
  const std::size_t table_at = next_sig(tokens, into);
  const std::size_t open = next_sig(tokens, table_at);
  if (table_at >= tokens.size() || open >= tokens.size() || !is_punct(tokens[open], "("))
    throw Error("INSERT OR REPLACE needs its column list on the server: " + sql);
  const std::string table = unquote_name(tokens[table_at]);
  const std::optional<ServerTable> known = server_table(table);
  if (!known) throw Error("INSERT OR REPLACE into a table the server schema does not know: " + table);
  std::vector<std::string> columns;
  for (std::size_t i = next_sig(tokens, open); i < tokens.size() && !is_punct(tokens[i], ")");
       i = next_sig(tokens, i))
    if (!is_punct(tokens[i], ",")) columns.push_back(unquote_name(tokens[i]));
  std::string clause = " ON CONFLICT (";
  for (std::size_t k = 0; k < known->key.size(); ++k) clause += (k ? ", " : "") + known->key[k];
  clause += ") DO ";
  std::vector<std::string> sets;
  for (const std::string& column : columns) {
    // Names are compared without regard to case, so Id in the statement still counts as the key
    // column id and is not assigned.
    const bool in_key = std::any_of(known->key.begin(), known->key.end(), [&](const std::string& k) {
      return std::equal(k.begin(), k.end(), column.begin(), column.end(),
                        [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    });
    if (!in_key) sets.push_back(std::string(column).append(" = EXCLUDED.").append(column));
  }
  // SQLite deletes the old row and inserts a new one: it moves to the end of the storage order.
  if (!known->order_is_key)
    sets.push_back("row_id = nextval(pg_get_serial_sequence(" + quote_literal(known->name) + ", 'row_id'))");
  if (sets.empty()) return {clause + "NOTHING"};
  clause += "UPDATE SET ";
  for (std::size_t k = 0; k < sets.size(); ++k) clause += (k ? ", " : "") + sets[k];
  return {clause};
}

}  // namespace

ServerSql server_dialect(const std::string& sql) {
  const std::vector<Token> tokens = tokenize(sql);
  std::vector<std::string> out;
  out.reserve(tokens.size() + 8);
  // Index in `out` of the last piece that is not space, for the rules that look back at a NOT.
  // npos means nothing but space has been emitted yet, which is how a leading REPLACE is told from
  // the function replace().
  std::size_t last_sig_out = std::string::npos;
  // One entry for each open parenthesis, true for that of a cast, so that only an AS directly
  // inside a cast announces a type and one in a nested query does not.
  std::vector<bool> cast_parens;
  bool cast_type_next = false;
  std::string tail;  // the conflict clause of an insert-or-replace or insert-or-ignore
  // Indexes of the tokens that need ESCAPE '' after them. PostgreSQL takes a backslash in a LIKE
  // pattern as an escape by default and SQLite does not; the empty ESCAPE turns that off.
  std::vector<std::size_t> escape_after;
  int largest = 0;

  auto emit = [&](std::string text, bool significant = true) {
    out.push_back(std::move(text));
    if (significant) last_sig_out = out.size() - 1;
  };

  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == T::space) {
      emit(t.text, false);
    } else if (t.kind == T::param) {
      // Numbered as SQLite does: a plain ? takes one more than the largest so far, so ?3, ?
      // becomes $3, $4.
      const int number = t.number ? t.number : largest + 1;
      largest = std::max(largest, number);
      emit("$" + std::to_string(number));
    } else if (is(t, "insert") || (is(t, "replace") && last_sig_out == std::string::npos)) {
      const bool bare_replace = is(t, "replace");
      std::size_t j = next_sig(tokens, i);
      if (!bare_replace && j < tokens.size() && is(tokens[j], "or")) {
        const std::size_t what = next_sig(tokens, j);
        if (what < tokens.size() && is(tokens[what], "replace")) {
          tail = replace_clause(tokens, next_sig(tokens, what), sql).clause;
        } else if (what < tokens.size() && is(tokens[what], "ignore")) {
          tail = " ON CONFLICT DO NOTHING";
        } else {
          throw Error("The server has no counterpart for INSERT OR " +
                      (what < tokens.size() ? tokens[what].text : std::string()));
        }
        i = what;
      } else if (bare_replace) {
        tail = replace_clause(tokens, j, sql).clause;
      }
      emit("INSERT");
    } else if (is(t, "like")) {
      // SQLite's LIKE ignores case for ASCII letters only, and ILIKE under the C collation does
      // the same. The collation belongs to the left operand, so it goes before a NOT already
      // emitted: name NOT LIKE ? becomes name COLLATE "C" NOT ILIKE $1 ESCAPE ''.
      if (last_sig_out != std::string::npos && out[last_sig_out].size() == 3 &&
          is(Token{T::word, out[last_sig_out]}, "not"))
        out.insert(out.begin() + static_cast<long>(last_sig_out), "COLLATE \"C\" ");
      else
        emit("COLLATE \"C\" ", false);
      emit("ILIKE");
      const std::size_t end = operand_end(tokens, i);
      const std::size_t after = next_sig(tokens, end);
      if (after >= tokens.size() || !is(tokens[after], "escape")) escape_after.push_back(end);
    } else if (is(t, "glob")) {
      const std::size_t pattern = next_sig(tokens, i);
      // The pattern is translated here, before any value is bound, so a parameter cannot stand in
      // its place.
      if (pattern >= tokens.size() || tokens[pattern].kind != T::string)
        throw Error("GLOB needs a literal pattern on the server: " + sql);
      bool negated = false;
      if (last_sig_out != std::string::npos && is(Token{T::word, out[last_sig_out]}, "not")) {
        // The NOT is blanked rather than erased, so positions in `out` stay right; !~ carries the
        // negation.
        out[last_sig_out].clear();
        negated = true;
      }
      emit(negated ? "!~ " : "~ ");
      emit(glob_regex(tokens[pattern].text));
      i = pattern;
    } else if (t.kind == T::word &&
               (is(t, "strftime") || is(t, "date") || is(t, "typeof") || is(t, "ifnull") || is(t, "cast"))) {
      const std::size_t j = next_sig(tokens, i);
      // Without a parenthesis the word is a name, such as a column called date, and stays.
      const bool call = j < tokens.size() && is_punct(tokens[j], "(");
      if (!call)
        emit(t.text);
      else if (is(t, "strftime"))
        emit("orvinta_strftime");
      else if (is(t, "date"))
        emit("orvinta_date");
      else if (is(t, "typeof"))
        emit("orvinta_typeof");
      else if (is(t, "ifnull"))
        emit("COALESCE");
      else {
        emit(t.text);
        emit(tokens[j].text);
        cast_parens.push_back(true);
        i = j;
      }
    } else if (is(t, "indexed") && is_by(tokens, next_sig(tokens, i))) {
      i = next_sig(tokens, next_sig(tokens, i));  // the planner chooses its own indexes
    } else if (is(t, "not") && next_sig(tokens, i) < tokens.size() &&
               is(tokens[next_sig(tokens, i)], "indexed")) {
      i = next_sig(tokens, i);
    } else if (is(t, "rowid")) {
      emit("row_id");
    } else if (is_punct(t, "(")) {
      cast_parens.push_back(false);
      emit(t.text);
    } else if (is_punct(t, ")")) {
      if (!cast_parens.empty()) cast_parens.pop_back();
      emit(t.text);
    } else if (is(t, "as") && !cast_parens.empty() && cast_parens.back()) {
      cast_type_next = true;
      emit(t.text);
    } else if (cast_type_next && t.kind == T::word) {
      cast_type_next = false;
      // On the server real has 4 bytes and integer 32 bits, while SQLite holds 8-byte reals and
      // 64-bit integers.
      if (is(t, "real") || is(t, "float") || is(t, "double"))
        emit("double precision");
      else if (is(t, "integer") || is(t, "int"))
        emit("bigint");
      else
        emit(t.text);
    } else if (is_punct(t, "==")) {
      emit("=");
    } else {
      emit(t.text);
    }
    // Comes after the token has been emitted, so the clause lands behind the pattern's last token,
    // also when that is a closing parenthesis.
    if (std::find(escape_after.begin(), escape_after.end(), i) != escape_after.end()) emit(" ESCAPE ''");
  }

  if (!tail.empty()) {
    // Before a closing semicolon and the space around it.
    std::size_t at = out.size();
    while (at > 0 && (out[at - 1].empty() || out[at - 1] == ";" ||
                      std::all_of(out[at - 1].begin(), out[at - 1].end(),
                                  [](char c) { return std::isspace(static_cast<unsigned char>(c)); })))
      --at;
    out.insert(out.begin() + static_cast<long>(at), tail);
  }
  ServerSql result;
  for (const std::string& piece : out) result.text += piece;
  // The highest number, not the count of markers: ?2 alone gives 2, and ?1 used twice gives 1.
  result.parameters = largest;
  return result;
}

}  // namespace store::engine
