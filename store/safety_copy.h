#pragma once
// Copies of the database taken with the engine's online backup just before an import, so that the
// import can be undone. They live in `backups/` in the working directory; only the newest ten stay.

#include <optional>
#include <string>

#include "common/dates.h"
#include "store/types.h"

namespace store {

inline constexpr const char* kSafetyCopyFolder = "backups";
inline constexpr int kSafetyCopiesKept = 10;

struct SafetyCopy {
  std::string path;   // relative to the working directory
  std::string stamp;  // YYYYMMDD_HHMMSS of the moment it was taken
};

// Copies the database into backups/brellin-before-import-{stamp}.db (a second copy in the same
// second gets "-2", "-3", ... before ".db") and removes all but the ten newest copies. The copy is
// written beside its final name and renamed, so a copy that fails halfway is never taken for one.
// Throws store::Error with the reason when the copy cannot be made.
SafetyCopy make_safety_copy(const common::LocalDateTime& moment);

// The newest safety copy, or nothing when there is none.
std::optional<SafetyCopy> latest_safety_copy();

// Writes `copy_path` back over the database with the online backup in one step: either the whole
// copy is in place afterwards or the database is as it was. Throws store::Error with the reason.
void restore_safety_copy(const std::string& copy_path);

// "2026-12-21 03:15:09" for a stamp "20261221_031509" (the stamp unchanged when it is not one).
std::string stamp_as_time(const std::string& stamp);

}  // namespace store
