#pragma once
// Shapes shared by the store and its callers. No Qt here.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace store {

// Result of an operation that changes data: a success flag and a message for the user.
struct Outcome {
  bool ok = false;
  std::string message;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// A cell whose type varies (whole vs real vs null vs text), kept as the engine returns it.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

// A store failure that reaches the caller, carrying the engine's text.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace store
