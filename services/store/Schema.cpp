#include "services/store/Schema.h"

#include <string>

namespace services {

namespace {

// The tables, written once for both dialects: `%ID%` is the auto-numbered key and `%BLOB%` the byte type.
const char* const kTables = R"SQL(
CREATE TABLE IF NOT EXISTS devices (
    id %ID%,
    game TEXT NOT NULL,
    devicename TEXT NOT NULL UNIQUE,
    displayname TEXT NOT NULL,
    email TEXT NOT NULL,
    platform TEXT NOT NULL,
    push_device TEXT NOT NULL,
    facebookid TEXT,
    created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS boards (
    id %ID%,
    game TEXT NOT NULL,
    name TEXT NOT NULL,
    UNIQUE (game, name));
CREATE TABLE IF NOT EXISTS scores (
    board BIGINT NOT NULL,
    device BIGINT NOT NULL,
    score BIGINT NOT NULL,
    achieved_at BIGINT NOT NULL,
    PRIMARY KEY (board, device));
CREATE INDEX IF NOT EXISTS scores_by_score ON scores (board, score);
CREATE TABLE IF NOT EXISTS score_buckets (
    board BIGINT NOT NULL,
    level BIGINT NOT NULL,
    bucket BIGINT NOT NULL,
    count BIGINT NOT NULL,
    PRIMARY KEY (board, level, bucket));
CREATE TABLE IF NOT EXISTS codes (
    code TEXT PRIMARY KEY,
    game TEXT NOT NULL,
    kind TEXT NOT NULL,
    amount BIGINT NOT NULL,
    expires_at BIGINT,
    used_at BIGINT);
CREATE TABLE IF NOT EXISTS banners (
    name TEXT PRIMARY KEY,
    content_type TEXT NOT NULL,
    bytes %BLOB% NOT NULL);
CREATE TABLE IF NOT EXISTS promotions (
    id %ID%,
    game TEXT NOT NULL,
    banner TEXT,
    image_location TEXT,
    param TEXT,
    timeleft TEXT);
CREATE TABLE IF NOT EXISTS envelopes (
    id %ID%,
    received_at BIGINT NOT NULL,
    peer TEXT NOT NULL,
    body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS facebook_tokens (
    token_sha256 TEXT PRIMARY KEY,
    facebookid TEXT NOT NULL);
)SQL";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

void createSchema(Database& db) {
    bool postgres = db.dialect() == Dialect::Postgres;
    std::string sql = replaceAll(kTables, "%ID%", postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY");
    sql = replaceAll(sql, "%BLOB%", postgres ? "BYTEA" : "BLOB");
    if (postgres) {
        // Concurrent CREATE ... IF NOT EXISTS can still collide in PostgreSQL's catalogue: one at a time.
        db.script("BEGIN; SELECT pg_advisory_xact_lock(5316001);" + sql + "COMMIT;");
    } else {
        db.script("BEGIN IMMEDIATE;" + sql + "COMMIT;");
    }
}

}  // namespace services
