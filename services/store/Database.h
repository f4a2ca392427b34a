// Database: the one small interface behind which the services keep their data.
//
// A Database is one connection to an SQL store: statements with bound parameters, rows of text cells, and
// transactions. Two stores implement it: SQLite (embedded, the default) and PostgreSQL (libpq, for a
// deployment that runs several server processes on one database). The services' own logic is written once
// over this interface; the little that differs between the two SQL dialects is asked of `dialect()`.
//
// Contracts:
// - SQL text is always a constant of the services' own; every value from outside goes in as a `Param`, never
//   into the text. Placeholders are written `?` and numbered in order; the PostgreSQL store renumbers them.
// - Cells come back as text (integers in decimal, blobs as their raw bytes); a NULL cell has `null` set.
// - A failing statement throws `StoreError` (the request that caused it answers 500); nothing else throws.
// - A connection is used by one thread at a time. `ConnectionPool` hands connections to request threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace services {

class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The store did not answer in time (connect or statement timeout, a lost connection, no free
// connection): the request may be tried again later (503), unlike a statement that failed (500).
class StoreUnavailable : public StoreError {
  public:
    using StoreError::StoreError;
};

// One bound value of a statement.
struct Param {
    enum class Kind { Null, Integer, Text, Blob };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    std::string text;  // the text, or the blob's bytes

    static Param null() { return Param{}; }
    static Param of(int64_t value) { return Param{Kind::Integer, value, {}}; }
    static Param of(std::string value) { return Param{Kind::Text, 0, std::move(value)}; }
    static Param of(const char* value) { return Param{Kind::Text, 0, value}; }
    static Param blob(std::string bytes) { return Param{Kind::Blob, 0, std::move(bytes)}; }
};

struct Cell {
    bool null = true;
    std::string text;
    int64_t asInteger() const;  // 0 for NULL or a cell that is not a decimal integer
};
using Row = std::vector<Cell>;
using Rows = std::vector<Row>;

enum class Dialect { Sqlite, Postgres };

class Database {
  public:
    virtual ~Database() = default;
    virtual Dialect dialect() const = 0;
    // Runs one statement; returns its rows (none for a statement that yields none).
    virtual Rows query(const std::string& sql, const std::vector<Param>& params = {}) = 0;
    // Runs one statement that changes rows; returns how many it changed.
    virtual int64_t execute(const std::string& sql, const std::vector<Param>& params = {}) = 0;
    // Runs several statements without parameters (the schema).
    virtual void script(const std::string& sql) = 0;
    // A transaction that will write: SQLite takes its write lock at once, so two writers never deadlock.
    virtual void beginWrite() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// Commits when `commit()` is called; rolls back when it goes out of scope first (an error was thrown).
class WriteTransaction {
  public:
    explicit WriteTransaction(Database& db) : db_(db) { db_.beginWrite(); }
    ~WriteTransaction();
    void commit();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

  private:
    Database& db_;
    bool done_ = false;
};

// Connections for request threads: `lease()` hands out an idle connection (opening a new one when none is
// idle) and takes it back when the lease ends. A lease that ends by an exception closes its connection
// rather than reuse one that may be broken. At most `maxOpen` connections are open at once: a lease waits
// up to `wait` for one to come back, then throws StoreUnavailable.
class ConnectionPool {
  public:
    using Opener = std::function<std::unique_ptr<Database>()>;
    explicit ConnectionPool(Opener opener, size_t maxOpen = 16,
                            std::chrono::milliseconds wait = std::chrono::milliseconds(3000))
        : opener_(std::move(opener)), maxOpen_(maxOpen), wait_(wait) {}

    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<Database> db);
        Lease(Lease&& other) noexcept = default;
        ~Lease();
        Database& operator*() { return *db_; }
        Database* operator->() { return db_.get(); }

      private:
        ConnectionPool* pool_;
        std::unique_ptr<Database> db_;
        int exceptionsAtStart_;
    };

    Lease lease();

  private:
    void giveBack(std::unique_ptr<Database> db);
    void forget();  // a leased connection was closed
    Opener opener_;
    size_t maxOpen_;
    std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::condition_variable returned_;
    size_t open_ = 0;
    std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace services
