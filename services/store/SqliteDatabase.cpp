/*
 * Runs SQL on one SQLite connection. Statements with values go through `run`, which takes a
 * compiled statement from the cache in `prepared`, binds, steps through the rows and leaves the
 * statement reset; scripts and transaction commands go straight to sqlite3_exec. Cells come back
 * as bytes whatever the column type. The cached statements belong to the connection and must be
 * finalized before it is closed.
 */
#include "services/store/SqliteDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace services {

namespace {

// Reads the connection's latest error, so it must be called before another SQLite call on `db`
// replaces it.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw StoreError("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Leaves a cached statement ready for its next use, however this one ended.
struct Reset {
    sqlite3_stmt* stmt;
    ~Reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

constexpr size_t kMaxCachedStatements = 64;

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use one
    // object at the same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string message = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        // SQLite usually hands back a handle even when opening fails, and it still has to be
        // closed. The message is copied first, as it belongs to that handle.
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError(message);
    }
    sqlite3_busy_timeout(db_, 10000);
    // Turning a fresh file to WAL takes a lock that SQLite does not wait for: processes opening one file
    // together take turns here instead of failing with "database is locked".
    for (int attempt = 0;; ++attempt) {
        try {
            script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
            break;
        } catch (const StoreError&) {
            // Only a busy file is retried. Attempts 0 to 199 each sleep 50 ms after failing, 10
            // seconds of sleep in all; attempt 200 gives up.
            if (attempt >= 200 || sqlite3_errcode(db_) != SQLITE_BUSY) {
                sqlite3_close(db_);
                db_ = nullptr;
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

SqliteDatabase::~SqliteDatabase() {
    // sqlite3_close refuses to close a connection that still has statements, so they go first.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

sqlite3_stmt* SqliteDatabase::prepared(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        fail(db_, "prepare");
    // A full cache is emptied whole. `run` has finished with its earlier statements by then, and
    // the new one is not yet in the map, so it survives.
    if (statements_.size() >= kMaxCachedStatements) {
        for (auto& [text, old] : statements_) sqlite3_finalize(old);
        statements_.clear();
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

Rows SqliteDatabase::run(const std::string& sql, const std::vector<Param>& params, int64_t* changes) {
    Reset st{prepared(sql)};
    // SQLite would treat an unbound parameter as NULL without complaint, so a wrong count is
    // refused here.
    if (sqlite3_bind_parameter_count(st.stmt) != static_cast<int>(params.size()))
        throw StoreError("sqlite: statement takes " + std::to_string(sqlite3_bind_parameter_count(st.stmt)) +
                         " parameters, " + std::to_string(params.size()) + " given");
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        // SQLite numbers parameters from 1.
        int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        switch (p.kind) {
            case Param::Kind::Null:
                rc = sqlite3_bind_null(st.stmt, index);
                break;
            case Param::Kind::Integer:
                rc = sqlite3_bind_int64(st.stmt, index, p.integer);
                break;
            case Param::Kind::Text:
                // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
                rc = sqlite3_bind_text(st.stmt, index, p.text.data(), static_cast<int>(p.text.size()),
                                       SQLITE_TRANSIENT);
                break;
            case Param::Kind::Blob:
                rc = sqlite3_bind_blob(st.stmt, index, p.text.data(), static_cast<int>(p.text.size()),
                                       SQLITE_TRANSIENT);
                break;
        }
        if (rc != SQLITE_OK) fail(db_, "bind");
    }
    Rows rows;
    for (;;) {
        int rc = sqlite3_step(st.stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(db_, "step");
        int columns = sqlite3_column_count(st.stmt);
        Row row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(st.stmt, c) == SQLITE_NULL) continue;
            // Asking for the blob turns a number into its text, so 42 arrives as "42". The size is
            // asked for afterwards because that conversion can change it.
            const void* data = sqlite3_column_blob(st.stmt, c);
            int size = sqlite3_column_bytes(st.stmt, c);
            row[static_cast<size_t>(c)].null = false;
            // An empty blob comes back as a null pointer; its cell is then not null but has empty
            // text.
            if (data && size > 0)
                row[static_cast<size_t>(c)].text.assign(static_cast<const char*>(data),
                                                        static_cast<size_t>(size));
        }
        rows.push_back(std::move(row));
    }
    if (changes) *changes = sqlite3_changes64(db_);
    return rows;
}

Rows SqliteDatabase::query(const std::string& sql, const std::vector<Param>& params) {
    return run(sql, params, nullptr);
}

int64_t SqliteDatabase::execute(const std::string& sql, const std::vector<Param>& params) {
    int64_t changes = 0;
    run(sql, params, &changes);
    return changes;
}

void SqliteDatabase::script(const std::string& sql) {
    char* error = nullptr;
    // Statements run in order and stop at the first error; the message is SQLite's to free.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("sqlite: " + message);
    }
}

void SqliteDatabase::beginWrite() {
    // IMMEDIATE takes the write lock at the start, so a transaction that reads first cannot find
    // later that another writer got in between.
    script("BEGIN IMMEDIATE");
}
void SqliteDatabase::commit() {
    script("COMMIT");
}
void SqliteDatabase::rollback() {
    script("ROLLBACK");
}

}  // namespace services
