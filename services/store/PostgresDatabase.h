// PostgresDatabase: the shared store, one connection to a PostgreSQL database through libpq.
//
// Several server processes on one database give the same answers: every write runs in a transaction and
// rows that a write reads first are locked (see the services' "FOR UPDATE" statements). Placeholders `?`
// become `$1`, `$2`, ...; the services' SQL has no `?` inside literals. Implements Database; see there.
#pragma once

#include <string>

#include "services/store/Database.h"

struct pg_conn;

namespace services {

class PostgresDatabase : public Database {
  public:
    // Connects with a libpq connection string ("host=/run/dir dbname=zilvo"); throws StoreError on failure.
    explicit PostgresDatabase(const std::string& conninfo);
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
    pg_conn* conn_ = nullptr;
};

}  // namespace services
