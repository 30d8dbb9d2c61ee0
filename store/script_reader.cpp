#include "store/script_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/utf8.h"
#include "store/types.h"

namespace store {
namespace {

[[noreturn]] void fail_on_file(const char* what, const std::string& path, int error) {
  throw Error(std::string(what) + " " + path + ": " + std::strerror(error));
}

}  // namespace

std::string read_script(const std::string& filepath) {
  const int fd = ::open(filepath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_on_file("cannot open", filepath, errno);
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      fail_on_file("cannot read", filepath, saved);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);

  if (const std::size_t at = common::invalid_utf8_at(text); at != std::string::npos) {
    char where[96];
    std::snprintf(where, sizeof where, "the file is not valid UTF-8 text (byte 0x%02X at offset %zu)",
                  static_cast<unsigned char>(text[at]), at);
    throw Error(where);
  }
  // The engine takes a NUL byte for the end of the script, which would drop the rest unseen.
  if (const std::size_t at = text.find('\0'); at != std::string::npos)
    throw Error("the file holds a NUL character at offset " + std::to_string(at));

  // CR LF, CR and LF all read as one line break; done in place, as the text only shrinks.
  std::size_t from = text.find('\r');
  if (from == std::string::npos) return text;
  std::size_t to = from;
  while (from < text.size()) {
    if (text[from] == '\r') {
      text[to++] = '\n';
      from += from + 1 < text.size() && text[from + 1] == '\n' ? 2 : 1;
      continue;
    }
    std::size_t next = text.find('\r', from);
    if (next == std::string::npos) next = text.size();
    std::memmove(text.data() + to, text.data() + from, next - from);
    to += next - from;
    from = next;
  }
  text.resize(to);
  return text;
}

}  // namespace store
