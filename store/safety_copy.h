#pragma once
// Copies of the database taken with the engine's online backup just before an import and before an
// undo, so that either can be undone. They live in `backups/` in the working directory, each recorded
// with its SHA-256 in a list beside them; only the ten newest recorded copies stay.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/dates.h"
#include "store/types.h"

namespace store {

inline constexpr const char* kSafetyCopyFolder = "backups";
inline constexpr const char* kSafetyCopyList = "backups/safety-copies.list";
inline constexpr int kSafetyCopiesKept = 10;

enum class CopyKind { before_import, before_undo };

struct SafetyCopy {
  std::string path;   // relative to the working directory
  std::string stamp;  // YYYYMMDD_HHMMSS of the moment it was taken
  CopyKind kind = CopyKind::before_import;
  std::string sha256;
};

// Copies the database into backups/brellin-before-import-{stamp}.db (or brellin-before-undo-…; a
// second copy in the same second gets "-2", "-3", ... before ".db"), records it, and removes all but
// the ten newest recorded copies. The copy is written beside its final name and renamed, so a copy
// that fails halfway is never taken for one; what a killed copy left (`*.part*`) goes with the next.
// Throws store::Error with the reason when the copy cannot be made.
SafetyCopy make_safety_copy(const common::LocalDateTime& moment, CopyKind kind = CopyKind::before_import);

// Records that the import the copy was taken for has ended, so that later work can be told apart.
void note_import_ended(const SafetyCopy& copy);

struct UndoTarget {
  SafetyCopy copy;
  bool changed_since_import = false;  // the database was written after the import ended
};

// What "↩ UNDO LAST IMPORT" puts back: the recorded copy taken before the newest import, while that
// import has not been undone. Files in the folder that this program did not record never count, nor
// copies of another store (the file's, another server's). Never throws: a server that cannot be
// reached gives nothing.
std::optional<UndoTarget> undo_target();

// Per backup table that has any, the rows that are in the database or in the copy but not in both.
std::vector<std::pair<std::string, std::int64_t>> rows_differing(const SafetyCopy& copy);

// Checks that the file is the recorded copy (its SHA-256), then writes it back over the database in
// one step: either the whole copy is in place afterwards or the database is as it was. Its import
// then counts as undone. Throws store::Error with the reason.
void restore_safety_copy(const SafetyCopy& copy);

// "2026-12-21 03:15:09" for a stamp "20261221_031509" (the stamp unchanged when it is not one).
std::string stamp_as_time(const std::string& stamp);

}  // namespace store
