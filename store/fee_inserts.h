#pragma once
// Storing fee entries inside a caller's transaction. Internal to the store.

#include <cstdint>
#include <vector>

#include "store/engine/engine.h"
#include "store/fees.h"

namespace store {

// Inserts the entries in the order given; returns their invoice numbers in the same order.
// Failures are thrown; the caller's transaction then stores none of them.
std::vector<std::int64_t> insert_fee_entries(engine::Connection& db, const std::vector<NewFeeEntry>& entries);

}  // namespace store
