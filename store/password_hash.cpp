#include "store/password_hash.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>

#include "store/types.h"

namespace store {
namespace {

void need_sodium() {
  static const int ready = sodium_init();
  if (ready < 0) throw Error("The password library could not be started.");
}

// The number after `key` ("m=", "t=") in the string's parameters, or -1.
long long parameter(std::string_view stored, std::string_view key) {
  const std::size_t at = stored.find(key);
  if (at == std::string_view::npos) return -1;
  long long value = 0;
  std::size_t i = at + key.size();
  if (i >= stored.size() || stored[i] < '0' || stored[i] > '9') return -1;
  for (; i < stored.size() && stored[i] >= '0' && stored[i] <= '9' && value < (1LL << 40); ++i)
    value = value * 10 + (stored[i] - '0');
  return value;
}

// A string from elsewhere (an imported backup) could ask for gigabytes or hours per check; such a
// string matches no password rather than stall the sign-in. Accepted: memory times passes up to four
// times that of the limits used here.
bool affordable(std::string_view stored) {
  const long long memory_kib = parameter(stored, "$m="), passes = parameter(stored, ",t=");
  constexpr long long kMost =
      4LL * (crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024) * crypto_pwhash_OPSLIMIT_INTERACTIVE;
  return memory_kib >= 0 && passes >= 0 && memory_kib <= kMost && passes <= kMost &&
         memory_kib * passes <= kMost;
}

}  // namespace

std::string password_hash(std::string_view password) {
  need_sodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw Error("The password could not be hashed: not enough memory.");
  return out;
}

std::string legacy_password_digest(std::string_view password) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(password.data(), password.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw Error("SHA-256 digest failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(std::size_t{length} * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0f]);
  }
  return hex;
}

bool is_legacy_digest(std::string_view stored) {
  return stored.size() == 64 && std::all_of(stored.begin(), stored.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool password_matches(const std::string& stored, std::string_view password) {
  need_sodium();
  if (is_legacy_digest(stored)) {
    const std::string digest = legacy_password_digest(password);
    return sodium_memcmp(digest.data(), stored.data(), digest.size()) == 0;
  }
  if (stored.rfind(crypto_pwhash_STRPREFIX, 0) != 0 || !affordable(stored)) return false;
  return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

}  // namespace store
