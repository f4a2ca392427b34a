// SqliteDatabase: the embedded store, one SQLite file in the server's data folder.
//
// Opens the file in WAL mode with a busy timeout, so that several connections of one process (and several
// processes on one file) read at once and take turns to write. Implements Database; see there.
#pragma once

#include <memory>
#include <string>

#include "services/store/Database.h"

struct sqlite3;

namespace services {

class SqliteDatabase : public Database {
  public:
    // Opens (creating when absent) the database file; throws StoreError when it cannot.
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase() override;

    Dialect dialect() const override { return Dialect::Sqlite; }
    Rows query(const std::string& sql, const std::vector<Param>& params) override;
    int64_t execute(const std::string& sql, const std::vector<Param>& params) override;
    void script(const std::string& sql) override;
    void beginWrite() override;
    void commit() override;
    void rollback() override;

  private:
    Rows run(const std::string& sql, const std::vector<Param>& params, int64_t* changes);
    sqlite3* db_ = nullptr;
};

}  // namespace services
