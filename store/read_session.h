#pragma once
// One connection kept for a run of reads, such as a long list read a page at a time between paints,
// instead of a connection opened, read and closed again for every page.

#include <memory>

namespace store {

namespace engine {
class Connection;
class Lease;
}  // namespace engine

// Holds no lock between reads: each read is its own snapshot, as when it opens its own connection.
// On the file the connection is opened at the first read (brellin.db of the working directory then)
// and closed when the session goes; on the server it is the thread's connection, which every
// operation shares anyway. Use it on one thread only.
class ReadSession {
 public:
  ReadSession();
  ~ReadSession();
  ReadSession(const ReadSession&) = delete;
  ReadSession& operator=(const ReadSession&) = delete;

  // The connection for the next read.
  engine::Lease lease();

 private:
  std::unique_ptr<engine::Connection> file_;
};

namespace engine {
// The session's connection when there is one, otherwise a connection of the read's own.
Lease connect(ReadSession* session);
}  // namespace engine

}  // namespace store
