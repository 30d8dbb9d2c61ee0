#pragma once
// The generated institutes on a PostgreSQL server, for the suites that compare the server engine with
// the file and with libpq used directly.

#include <filesystem>
#include <string>

#include "bench/support/institute.h"

namespace bench {

// The server of this run: the one ORVINTA_BENCH_SERVER names (a libpq URI of a database on it, whose
// user may create databases), or else a throwaway one that scripts/test-server starts in a temporary
// folder at the first call and stops when the process ends. Throws when it cannot start.
const std::string& server_uri();

// `uri` with its database replaced by `database`.
std::string with_database(const std::string& uri, const std::string& database);

// A database on the server holding exactly the rows of the generated institute of `size` (the file
// copy_of_institute gives), in the server's schema as init_db makes it, analysed. It is loaded once
// (COPY from the cached file, one transaction) under a name holding the size and the day, and found
// again by later calls and by later suites on the same server. Gives its URI.
std::string server_institute(const InstituteSize& size);

// A database on the server with the schema and nothing in it (`seeded`: as the first start leaves it,
// with its accounts and courses), made anew from a template kept on the server. Gives its URI.
std::string fresh_server_database(const std::string& name, bool seeded);
void drop_server_database(const std::string& name);

// Writes orvinta.ini into `folder`, choosing the server database `uri` for the store.
void choose_server(const std::filesystem::path& folder, const std::string& uri);

// A PostgreSQL client program (pg_dump, psql) of the server's version, or of the PATH.
std::string client_program(const std::string& name);

}  // namespace bench
