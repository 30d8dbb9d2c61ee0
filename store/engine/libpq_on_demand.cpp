// The PostgreSQL client library is loaded the first time the server is used, not when the program
// starts: with what it needs in turn (Kerberos, LDAP, TLS) it added about 6 ms to every start, and an
// office on the file never uses it. Each libpq function the store calls is defined here and forwards
// to the loaded library; a function the store starts to call is added to the list below.

#include <dlfcn.h>
#include <libpq-fe.h>

#include <stdexcept>
#include <string>

namespace {

void* library() {
  static void* const handle = [] {
    void* loaded = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!loaded) {
      const char* why = ::dlerror();
      throw std::runtime_error(std::string("the PostgreSQL client library could not be loaded: ") +
                               (why ? why : "libpq.so.5"));
    }
    return loaded;
  }();
  return handle;
}

template <class Function>
Function* resolve(const char* name) {
  void* found = ::dlsym(library(), name);
  if (!found) throw std::runtime_error(std::string("the PostgreSQL client library has no ") + name);
  return reinterpret_cast<Function*>(found);
}

}  // namespace

// The first call of each looks the function up once.
#define ORVINTA_LIBPQ(name) static auto* const real = resolve<decltype(name)>(#name)

extern "C" {

PGconn* PQconnectdb(const char* conninfo) {
  ORVINTA_LIBPQ(PQconnectdb);
  return real(conninfo);
}
void PQfinish(PGconn* conn) {
  if (!conn) return;  // as libpq does, without loading it
  ORVINTA_LIBPQ(PQfinish);
  real(conn);
}
ConnStatusType PQstatus(const PGconn* conn) {
  ORVINTA_LIBPQ(PQstatus);
  return real(conn);
}
PGTransactionStatusType PQtransactionStatus(const PGconn* conn) {
  ORVINTA_LIBPQ(PQtransactionStatus);
  return real(conn);
}
char* PQerrorMessage(const PGconn* conn) {
  ORVINTA_LIBPQ(PQerrorMessage);
  return real(conn);
}
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
  ORVINTA_LIBPQ(PQconninfoParse);
  return real(conninfo, errmsg);
}
void PQconninfoFree(PQconninfoOption* connOptions) {
  if (!connOptions) return;  // as libpq does, without loading it
  ORVINTA_LIBPQ(PQconninfoFree);
  real(connOptions);
}
void PQfreemem(void* ptr) {
  if (!ptr) return;  // as libpq does, without loading it
  ORVINTA_LIBPQ(PQfreemem);
  real(ptr);
}
PGresult* PQexec(PGconn* conn, const char* query) {
  ORVINTA_LIBPQ(PQexec);
  return real(conn, query);
}
PGresult* PQprepare(PGconn* conn, const char* stmtName, const char* query, int nParams,
                    const Oid* paramTypes) {
  ORVINTA_LIBPQ(PQprepare);
  return real(conn, stmtName, query, nParams, paramTypes);
}
PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                         const int* paramLengths, const int* paramFormats, int resultFormat) {
  ORVINTA_LIBPQ(PQexecPrepared);
  return real(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}
void PQclear(PGresult* res) {
  if (!res) return;  // as libpq does, without loading it
  ORVINTA_LIBPQ(PQclear);
  real(res);
}
ExecStatusType PQresultStatus(const PGresult* res) {
  ORVINTA_LIBPQ(PQresultStatus);
  return real(res);
}
char* PQresultErrorField(const PGresult* res, int fieldcode) {
  ORVINTA_LIBPQ(PQresultErrorField);
  return real(res, fieldcode);
}
char* PQcmdStatus(PGresult* res) {
  ORVINTA_LIBPQ(PQcmdStatus);
  return real(res);
}
char* PQcmdTuples(PGresult* res) {
  ORVINTA_LIBPQ(PQcmdTuples);
  return real(res);
}
int PQntuples(const PGresult* res) {
  ORVINTA_LIBPQ(PQntuples);
  return real(res);
}
int PQnfields(const PGresult* res) {
  ORVINTA_LIBPQ(PQnfields);
  return real(res);
}
char* PQfname(const PGresult* res, int field_num) {
  ORVINTA_LIBPQ(PQfname);
  return real(res, field_num);
}
Oid PQftype(const PGresult* res, int field_num) {
  ORVINTA_LIBPQ(PQftype);
  return real(res, field_num);
}
char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
  ORVINTA_LIBPQ(PQgetvalue);
  return real(res, tup_num, field_num);
}
int PQgetlength(const PGresult* res, int tup_num, int field_num) {
  ORVINTA_LIBPQ(PQgetlength);
  return real(res, tup_num, field_num);
}
int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
  ORVINTA_LIBPQ(PQgetisnull);
  return real(res, tup_num, field_num);
}

PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expand_dbname) {
  ORVINTA_LIBPQ(PQconnectdbParams);
  return real(keywords, values, expand_dbname);
}
const char* PQparameterStatus(const PGconn* conn, const char* paramName) {
  ORVINTA_LIBPQ(PQparameterStatus);
  return real(conn, paramName);
}
int PQsslInUse(PGconn* conn) {
  ORVINTA_LIBPQ(PQsslInUse);
  return real(conn);
}
PGresult* PQgetResult(PGconn* conn) {
  ORVINTA_LIBPQ(PQgetResult);
  return real(conn);
}
int PQputCopyData(PGconn* conn, const char* buffer, int nbytes) {
  ORVINTA_LIBPQ(PQputCopyData);
  return real(conn, buffer, nbytes);
}
int PQputCopyEnd(PGconn* conn, const char* errormsg) {
  ORVINTA_LIBPQ(PQputCopyEnd);
  return real(conn, errormsg);
}

}  // extern "C"
