// PostgresDatabase: the shared store, one connection to a PostgreSQL database through libpq.
//
// Several server processes on one database give the same answers: every write runs in a transaction and
// rows that a write reads first are locked (see the services' "FOR UPDATE" statements). Placeholders `?`
// become `$1`, `$2`, ...; the services' SQL has no `?` inside literals. Implements Database; see there.
//
// Every statement is prepared once per connection. A connection attempt gives up after
// kConnectTimeoutSeconds, a statement after kStatementTimeoutMs (the server cancels it, and the client
// stops waiting for a server that does not answer at all): both throw StoreUnavailable.
#pragma once

#include <chrono>
#include <map>
#include <string>

#include "services/store/Database.h"

struct pg_conn;
struct pg_result;

namespace services {

class PostgresDatabase : public Database {
  public:
    // Connects with a libpq connection string ("host=/run/dir dbname=zilvo"); throws StoreError on failure.
    // `statementTimeoutMs`: the services' default; a bulk load (a benchmark's) may ask for longer.
    explicit PostgresDatabase(const std::string& conninfo, int statementTimeoutMs = kStatementTimeoutMs);
    static constexpr int kConnectTimeoutSeconds = 3;
    static constexpr int kStatementTimeoutMs = 3000;
    ~PostgresDatabase() override;

    Dialect dialect() const override { return Dialect::Postgres; }
    Rows query(const std::string& sql, const std::vector<Param>& params) override;
    int64_t execute(const std::string& sql, const std::vector<Param>& params) override;
    void script(const std::string& sql) override;
    void beginWrite() override;
    void commit() override;
    void rollback() override;

    // `?` placeholders renumbered as `$1`, `$2`, ... (exposed for its test).
    static std::string numberPlaceholders(const std::string& sql);

  private:
    Rows run(const std::string& sql, const std::vector<Param>& params, int64_t* changes);
    // The result of what was sent (the first failure of several), within the statement timeout.
    pg_result* await(const char* what);
    bool waitSocket(short events, std::chrono::steady_clock::time_point deadline);
    // Throws for a failed result (freeing it): StoreUnavailable for timeouts and a lost connection.
    void check(pg_result* res);
    static constexpr size_t kMaxPrepared = 64;
    pg_conn* conn_ = nullptr;
    int statementTimeoutMs_;
    std::map<std::string, std::string> prepared_;  // SQL text -> statement name
    int nextStatement_ = 0;
};

}  // namespace services
