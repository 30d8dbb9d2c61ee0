#pragma once
// A prepared database in the test's working directory, seeded with known first-run passwords.

#include "store/schema.h"

namespace testsupport {

inline constexpr const char* kAdminPassword = "admin-secret";
inline constexpr const char* kTeacherPassword = "teacher-secret";

inline void init_test_db() { store::init_db({kAdminPassword, kTeacherPassword}); }

}  // namespace testsupport
