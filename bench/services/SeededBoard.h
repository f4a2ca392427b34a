// Board 1 ("g", "b") filled in one transaction on a migrated database: `rows` pseudo-random scores from 0 to
// 9,999,999 (a multiplicative hash of the row number) and their bucket counts, built by GROUP BY with the
// same keys as Leaderboard::bucketKey. What the service benchmarks measure against, on SQLite or PostgreSQL.
#pragma once

#include <cstdint>

#include "services/store/Database.h"

namespace bench_services {

inline void seedBoard(services::Database& db, std::int64_t rows) {
    db.beginWrite();
    db.execute("INSERT INTO boards (id, game, name) VALUES (1, 'g', 'b')");
    if (db.dialect() == services::Dialect::Sqlite) {
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO scores (board, device, score, achieved_at) "
            "SELECT 1, i, (i * 2654435761) % 10000000, i FROM n",
            {services::Param::of(rows)});
    } else {
        // The next board the service makes must not collide with the one inserted here.
        db.execute("SELECT setval('boards_id_seq', 1)");
        db.execute(
            "INSERT INTO scores (board, device, score, achieved_at) "
            "SELECT 1, i, (i * 2654435761) % 10000000, i FROM generate_series(1::bigint, ?) AS i",
            {services::Param::of(rows)});
    }
    for (int level = 0; level < 4; ++level) {
        db.execute(
            "INSERT INTO score_buckets (board, level, bucket, count) "
            "SELECT 1, ?, (score + 2147483648) >> CAST(? AS INTEGER), COUNT(*) FROM scores WHERE board = 1 "
            "GROUP BY 2, 3",
            {services::Param::of(level), services::Param::of(8 * level)});
    }
    db.commit();
}

}  // namespace bench_services
