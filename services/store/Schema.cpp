#include "services/store/Schema.h"

#include <ctime>
#include <string>

namespace services {

namespace {

// Migrations, in order, each applied once and recorded in `schema_migrations`. A migration is never
// edited once released: a change to the schema is a new one at the end. Written for both dialects:
// `%ID%` is the auto-numbered key and `%BLOB%` the byte type.
struct Migration {
    int version;
    const char* both;      // for either store
    const char* postgres;  // for PostgreSQL only (after `both`)
};

// 1: the tables as the first release made them (with IF NOT EXISTS, so that a database made before
// migrations were recorded takes this one as already applied).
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

// 2: a score submission in one round trip on PostgreSQL (the same steps as Leaderboard::submit takes on
// SQLite: the device's row locked, replaced only when better, the bucket counters moved with it), and the
// envelopes ordered by time for trimming old ones.
const char* const kSubmitFunction = R"SQL(
CREATE FUNCTION zilvo_move_score(p_board BIGINT, p_from BIGINT, p_to BIGINT) RETURNS VOID AS $$
DECLARE
    lvl INTEGER;
    nb BIGINT;
    ob BIGINT;
BEGIN
    FOR lvl IN 0..3 LOOP
        nb := (p_to + 2147483648) >> (8 * lvl);
        ob := CASE WHEN p_from IS NULL THEN NULL ELSE (p_from + 2147483648) >> (8 * lvl) END;
        CONTINUE WHEN ob IS NOT DISTINCT FROM nb;
        INSERT INTO score_buckets (board, level, bucket, count) VALUES (p_board, lvl, nb, 1)
            ON CONFLICT (board, level, bucket) DO UPDATE SET count = score_buckets.count + 1;
        IF ob IS NOT NULL THEN
            UPDATE score_buckets SET count = count - 1 WHERE board = p_board AND level = lvl AND bucket = ob;
        END IF;
    END LOOP;
END
$$ LANGUAGE plpgsql;
CREATE FUNCTION zilvo_submit_score(p_game TEXT, p_name TEXT, p_device BIGINT, p_score BIGINT,
                                   p_high BIGINT, p_at BIGINT) RETURNS BOOLEAN AS $$
DECLARE
    b BIGINT;
    old BIGINT;
BEGIN
    SELECT id INTO b FROM boards WHERE game = p_game AND name = p_name;
    IF b IS NULL THEN
        INSERT INTO boards (game, name) VALUES (p_game, p_name) ON CONFLICT (game, name) DO NOTHING;
        SELECT id INTO b FROM boards WHERE game = p_game AND name = p_name;
    END IF;
    -- The lock makes concurrent submissions of one device take turns: each reads the score the last
    -- one left, so the counters move from the score actually replaced.
    SELECT score INTO old FROM scores WHERE board = b AND device = p_device FOR UPDATE;
    IF NOT FOUND THEN
        INSERT INTO scores (board, device, score, achieved_at) VALUES (b, p_device, p_score, p_at)
            ON CONFLICT (board, device) DO NOTHING;
        IF FOUND THEN
            PERFORM zilvo_move_score(b, NULL, p_score);
            RETURN TRUE;
        END IF;
        -- Another first submission of this device won the insert: compare with its score.
        SELECT score INTO old FROM scores WHERE board = b AND device = p_device FOR UPDATE;
    END IF;
    IF (p_high <> 0 AND p_score <= old) OR (p_high = 0 AND p_score >= old) THEN
        RETURN FALSE;
    END IF;
    UPDATE scores SET score = p_score, achieved_at = p_at WHERE board = b AND device = p_device;
    PERFORM zilvo_move_score(b, old, p_score);
    RETURN TRUE;
END
$$ LANGUAGE plpgsql;
)SQL";

const Migration kMigrations[] = {
    {1, kTables, ""},
    {2, "CREATE INDEX envelopes_by_time ON envelopes (received_at);", kSubmitFunction},
};

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

int latestSchemaVersion() {
    return kMigrations[sizeof kMigrations / sizeof kMigrations[0] - 1].version;
}

int migrateSchema(Database& db) {
    bool postgres = db.dialect() == Dialect::Postgres;
    WriteTransaction tx(db);
    // One process at a time: the others wait here, then find the work done.
    if (postgres) db.script("SELECT pg_advisory_xact_lock(5316001)");
    db.script(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, applied_at BIGINT NOT "
        "NULL)");
    Rows rows = db.query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    int64_t current = rows.empty() ? 0 : rows[0][0].asInteger();
    int latest = latestSchemaVersion();
    if (current > latest)
        throw StoreError("the database has schema version " + std::to_string(current) +
                         ", newer than this server knows (" + std::to_string(latest) +
                         "): refusing to use it; run the newer server");
    for (const Migration& m : kMigrations) {
        if (m.version <= current) continue;
        std::string sql = std::string(m.both) + (postgres ? m.postgres : "");
        sql = replaceAll(sql, "%ID%", postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY");
        sql = replaceAll(sql, "%BLOB%", postgres ? "BYTEA" : "BLOB");
        db.script(sql);
        db.execute("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)",
                   {Param::of(m.version), Param::of(static_cast<int64_t>(std::time(nullptr)))});
    }
    tx.commit();
    return latest;
}

}  // namespace services
