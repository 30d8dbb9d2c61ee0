#pragma once
// SHA-256 of bytes fed in pieces, as lower-case hex. Internal to the store.

#include <memory>
#include <string>
#include <string_view>

namespace store {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void add(std::string_view bytes);
  // The digest of everything added; the object is spent afterwards.
  std::string hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest of the whole file; throws store::Error when it cannot be read.
std::string sha256_of_file(const std::string& path);

}  // namespace store
