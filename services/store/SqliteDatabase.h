// SqliteDatabase: the embedded store, one SQLite file in the server's data folder.
//
// Opens the file in WAL mode with a busy timeout, so that several connections of one process (and several
// processes on one file) read at once and take turns to write. Keeps each statement it has prepared for
// the life of the connection. Implements Database; see there.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "services/store/Database.h"

struct sqlite3;
struct sqlite3_stmt;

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
    sqlite3_stmt* prepared(const std::string& sql);
    sqlite3* db_ = nullptr;
    // Statements are prepared once per connection and reused: the services run a small fixed set.
    std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace services
