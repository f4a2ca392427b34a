/*
 * Runs SQL on one libpq connection in non-blocking mode, so that waiting for an answer has a
 * deadline. A statement with values goes through `run`, which numbers its placeholders, prepares
 * it on first use and executes it by name; scripts and transaction commands go through `script`.
 * Both send, then call `await` for the reply and `check` to turn a failed one into an exception,
 * in that order, since libpq takes no new command until the results of the last are read.
 */
#include "services/store/PostgresDatabase.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace services {

namespace {

constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;

// Frees the result when `run` is left, also by an exception while rows are copied. `run` wraps a
// result only after `check` has passed it, because `check` frees a failed one itself.
struct Result {
    PGresult* res;
    ~Result() { PQclear(res); }
};

std::string trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

PostgresDatabase::PostgresDatabase(const std::string& conninfo, int statementTimeoutMs)
    : statementTimeoutMs_(statementTimeoutMs) {
    // The caller's settings win; a connect timeout is added only when it names none.
    std::string full = conninfo;
    if (conninfo.find("connect_timeout") == std::string::npos)
        full += " connect_timeout=" + std::to_string(kConnectTimeoutSeconds);
    conn_ = PQconnectdb(full.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // The text is copied before PQfinish frees the connection that owns it.
        std::string message = conn_ ? trimmed(PQerrorMessage(conn_)) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreUnavailable("postgresql: cannot connect: " + message);
    }
    // Notices (an existing table on CREATE ... IF NOT EXISTS) are not errors; keep them off stderr.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    // Replies are awaited with a deadline of our own (a server that stops answering must not hold a
    // request); the server gives up on a statement at the same time, and on a lock wait.
    if (PQsetnonblocking(conn_, 1) != 0) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreUnavailable("postgresql: cannot use the connection");
    }
    // `await` needs both the connection and `statementTimeoutMs_`, so this comes last. Both
    // settings are in milliseconds: the default sends 3000 for each.
    script("SET statement_timeout = " + std::to_string(statementTimeoutMs_) +
           "; SET lock_timeout = " + std::to_string(statementTimeoutMs_));
}

PGresult* PostgresDatabase::await(const char* what) {
    // One deadline covers the sending and all the replies, so a slow trickle of results cannot
    // stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(statementTimeoutMs_);
    // Everything sent must go out first (a non-blocking connection may hold some back).
    for (;;) {
        int flushed = PQflush(conn_);
        if (flushed == 0) break;
        if (flushed < 0) throw StoreUnavailable(std::string("postgresql: ") + what + ": cannot send");
        // Input is awaited and read while sending too: a server blocked on writing to us would
        // stop reading, and neither side would move.
        if (!waitSocket(POLLOUT | POLLIN, deadline))
            throw StoreUnavailable(std::string("postgresql: ") + what + ": no answer in time");
        PQconsumeInput(conn_);
    }
    PGresult* last = nullptr;
    // A script gives one result for each statement it ran, then null. Reading on to the null is
    // what frees the connection for the next command. `last` is owned here until it is returned,
    // so the throwing paths clear it first.
    for (;;) {
        while (PQisBusy(conn_)) {
            if (!waitSocket(POLLIN, deadline)) {
                PQclear(last);
                throw StoreUnavailable(std::string("postgresql: ") + what + ": no answer in time");
            }
            if (PQconsumeInput(conn_) == 0) {
                PQclear(last);
                throw StoreUnavailable("postgresql: connection lost: " + trimmed(PQerrorMessage(conn_)));
            }
        }
        PGresult* next = PQgetResult(conn_);
        if (!next) break;
        // The first failure is the one to report; later results only say the rest was skipped.
        if (last && PQresultStatus(last) != PGRES_COMMAND_OK && PQresultStatus(last) != PGRES_TUPLES_OK) {
            PQclear(next);
            continue;
        }
        PQclear(last);
        last = next;
    }
    if (!last) throw StoreUnavailable(std::string("postgresql: ") + what + ": no result");
    return last;
}

bool PostgresDatabase::waitSocket(short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // The cast cuts fractions, so less than one millisecond left counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{PQsocket(conn_), events, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        // An error or hang-up on the socket also counts as ready; the libpq read that follows then
        // reports it.
        if (r > 0) return true;
        if (r == 0) return false;
        // After a signal the loop works out the time left again, so interruptions do not extend
        // the deadline.
        if (errno != EINTR) return false;
    }
}

// On success the caller still owns `res`. On failure it is freed here, so the state and message
// are copied out first. A state such as "08006" matches by its first two characters.
void PostgresDatabase::check(PGresult* res) {
    ExecStatusType status = PQresultStatus(res);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    std::string state =
        PQresultErrorField(res, PG_DIAG_SQLSTATE) ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : "";
    std::string message = "postgresql: " + trimmed(PQresultErrorMessage(res));
    PQclear(res);
    // 57014: cancelled by the statement timeout; 55P03: the lock timeout; 08xxx: the connection.
    if (state == "57014" || state == "55P03" || state.rfind("08", 0) == 0 || PQstatus(conn_) != CONNECTION_OK)
        throw StoreUnavailable(message);
    throw StoreError(message);
}

PostgresDatabase::~PostgresDatabase() {
    PQfinish(conn_);
}

std::string PostgresDatabase::numberPlaceholders(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (char c : sql) {
        // Numbers follow the order of appearance: "a = ? AND b = ?" becomes "a = $1 AND b = $2",
        // so params[0] is $1.
        if (c == '?') {
            out += '$';
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

Rows PostgresDatabase::run(const std::string& sql, const std::vector<Param>& params, int64_t* changes) {
    std::string text = numberPlaceholders(sql);
    // Owns the decimal text that `values` points into. It has its full size from the start, so no
    // string moves before the statement is sent. An entry left null in `values` is sent as SQL
    // NULL, and a type of 0 lets the server infer it.
    std::vector<std::string> integers(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    std::vector<int> lengths(params.size(), 0);
    std::vector<int> formats(params.size(), 0);
    std::vector<Oid> types(params.size(), 0);
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        switch (p.kind) {
            case Param::Kind::Null:
                break;
            case Param::Kind::Integer:
                integers[i] = std::to_string(p.integer);
                values[i] = integers[i].c_str();
                types[i] = kInt8Oid;
                break;
            case Param::Kind::Text:
                values[i] = p.text.c_str();
                lengths[i] = static_cast<int>(p.text.size());
                break;
            case Param::Kind::Blob:
                values[i] = p.text.data();
                lengths[i] = static_cast<int>(p.text.size());
                // Format 1 is binary: the bytes go as they are, with their length, so zeros inside
                // a blob survive.
                formats[i] = 1;
                types[i] = kByteaOid;
                break;
        }
    }
    // Each statement is prepared once per connection: later uses send only its name and values.
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
        // With 64 names held, the next new statement drops them all. The server and the map are
        // emptied together, or the map would name statements that are gone.
        if (prepared_.size() >= kMaxPrepared) {
            script("DEALLOCATE ALL");
            prepared_.clear();
        }
        // The counter is not reset with the map, so a connection does not use a name twice: z0,
        // z1, and so on.
        std::string name = "z" + std::to_string(nextStatement_++);
        if (!PQsendPrepare(conn_, name.c_str(), text.c_str(), static_cast<int>(params.size()), types.data()))
            throw StoreUnavailable("postgresql: cannot send: " + trimmed(PQerrorMessage(conn_)));
        PGresult* prepared = await("prepare");
        check(prepared);
        PQclear(prepared);
        // Recorded only once the server has accepted it, so a failed prepare is tried again next
        // time. The key is the text with `?`, as callers pass it.
        it = prepared_.emplace(sql, name).first;
    }
    // The final 0 asks for results as text, which is why bytea columns are unescaped below and
    // integers arrive as decimal digits.
    if (!PQsendQueryPrepared(conn_, it->second.c_str(), static_cast<int>(params.size()), values.data(),
                             lengths.data(), formats.data(), 0))
        throw StoreUnavailable("postgresql: cannot send: " + trimmed(PQerrorMessage(conn_)));
    PGresult* result = await("statement");
    check(result);
    Result r{result};
    Rows rows;
    int columns = PQnfields(r.res);
    for (int t = 0; t < PQntuples(r.res); ++t) {
        Row row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // A NULL column leaves its cell as the Row constructor made it.
            if (PQgetisnull(r.res, t, c)) continue;
            Cell& cell = row[static_cast<size_t>(c)];
            cell.null = false;
            const char* value = PQgetvalue(r.res, t, c);
            if (PQftype(r.res, c) == kByteaOid) {
                size_t size = 0;
                unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &size);
                if (!bytes) throw StoreError("postgresql: cannot decode a blob");
                cell.text.assign(reinterpret_cast<const char*>(bytes), size);
                PQfreemem(bytes);
            } else {
                cell.text.assign(value, static_cast<size_t>(PQgetlength(r.res, t, c)));
            }
        }
        rows.push_back(std::move(row));
    }
    if (changes) {
        // libpq gives the count as text, and an empty string for commands that have none, which
        // becomes 0.
        const char* affected = PQcmdTuples(r.res);
        *changes = affected && *affected ? std::atoll(affected) : 0;
    }
    return rows;
}

Rows PostgresDatabase::query(const std::string& sql, const std::vector<Param>& params) {
    return run(sql, params, nullptr);
}

int64_t PostgresDatabase::execute(const std::string& sql, const std::vector<Param>& params) {
    int64_t changes = 0;
    run(sql, params, &changes);
    return changes;
}

void PostgresDatabase::script(const std::string& sql) {
    // PQsendQuery accepts several statements separated by semicolons, but no parameters.
    if (!PQsendQuery(conn_, sql.c_str()))
        throw StoreUnavailable("postgresql: cannot send: " + trimmed(PQerrorMessage(conn_)));
    PGresult* result = await("script");
    check(result);
    PQclear(result);
}

void PostgresDatabase::beginWrite() {
    script("BEGIN");
}
void PostgresDatabase::commit() {
    script("COMMIT");
}
void PostgresDatabase::rollback() {
    script("ROLLBACK");
}

}  // namespace services
