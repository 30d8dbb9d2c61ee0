/*
 * Lends a read the server's connection, or a file connection opened once and still owned by the
 * session.
 */
#include "store/read_session.h"

#include "store/connection.h"
#include "store/engine/engine.h"

namespace store {

ReadSession::ReadSession() = default;
// Defined here because unique_ptr needs the complete Connection type to delete it.
ReadSession::~ReadSession() = default;

engine::Lease ReadSession::lease() {
  if (engine::chosen_kind() == engine::Kind::server) return engine::connect();
  if (!file_) file_ = engine::open_file(kDatabaseFile);
  return engine::Lease(nullptr, file_.get());
}

engine::Lease engine::connect(ReadSession* session) { return session ? session->lease() : connect(); }

}  // namespace store
