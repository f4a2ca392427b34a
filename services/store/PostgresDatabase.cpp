#include "services/store/PostgresDatabase.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>

namespace services {

namespace {

constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;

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

PostgresDatabase::PostgresDatabase(const std::string& conninfo) {
    conn_ = PQconnectdb(conninfo.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string message = conn_ ? trimmed(PQerrorMessage(conn_)) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreError("postgresql: cannot connect: " + message);
    }
    // Notices (an existing table on CREATE ... IF NOT EXISTS) are not errors; keep them off stderr.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

PostgresDatabase::~PostgresDatabase() {
    PQfinish(conn_);
}

std::string PostgresDatabase::numberPlaceholders(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (char c : sql) {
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
                formats[i] = 1;
                types[i] = kByteaOid;
                break;
        }
    }
    Result r{PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), types.data(), values.data(),
                          lengths.data(), formats.data(), 0)};
    ExecStatusType status = PQresultStatus(r.res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw StoreError("postgresql: " + trimmed(PQerrorMessage(conn_)));
    Rows rows;
    int columns = PQnfields(r.res);
    for (int t = 0; t < PQntuples(r.res); ++t) {
        Row row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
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
    Result r{PQexec(conn_, sql.c_str())};
    ExecStatusType status = PQresultStatus(r.res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw StoreError("postgresql: " + trimmed(PQerrorMessage(conn_)));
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
