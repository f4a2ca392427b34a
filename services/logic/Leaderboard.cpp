#include "services/logic/Leaderboard.h"

#include <map>
#include <utility>

#include "services/logic/Random.h"
#include "services/logic/Time.h"

namespace services {

namespace {
constexpr int kLevels = 4;
constexpr int kBitsPerLevel = 8;

Device deviceFrom(const Row& row) {
    Device device;
    device.id = row[0].asInteger();
    device.game = row[1].text;
    device.devicename = row[2].text;
    device.displayname = row[3].text;
    if (!row[4].null) device.facebookid = row[4].text;
    return device;
}
}  // namespace

Device Leaderboard::registerDevice(const Registration& registration) {
    Device device;
    device.game = registration.game;
    device.displayname =
        registration.displayname.empty() ? "Player " + randomDigits(6) : registration.displayname;
    // Device names are the device's only identity: unguessable, and drawn again on the rare collision.
    // One statement: a name taken meanwhile inserts nothing and returns no row.
    for (int attempt = 0; attempt < 5; ++attempt) {
        device.devicename = "zd" + randomHex(16);
        Rows rows = db_.query(
            "INSERT INTO devices (game, devicename, displayname, email, platform, push_device, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (devicename) DO NOTHING RETURNING id",
            {Param::of(device.game), Param::of(device.devicename), Param::of(device.displayname),
             Param::of(registration.email), Param::of(registration.platform),
             Param::of(registration.pushDevice), Param::of(nowSeconds())});
        if (rows.empty()) continue;
        device.id = rows.at(0).at(0).asInteger();
        return device;
    }
    throw StoreError("cannot draw a free device name");
}

std::optional<Device> Leaderboard::findDevice(const std::string& game, const std::string& devicename) {
    Rows rows = db_.query(
        "SELECT id, game, devicename, displayname, facebookid FROM devices WHERE devicename = ? AND game = ?",
        {Param::of(devicename), Param::of(game)});
    if (rows.empty()) return std::nullopt;
    return deviceFrom(rows[0]);
}

void Leaderboard::linkFacebook(Device& device, const std::string& facebookid) {
    db_.execute("UPDATE devices SET facebookid = ? WHERE id = ?",
                {Param::of(facebookid), Param::of(device.id)});
    device.facebookid = facebookid;
}

std::optional<int64_t> Leaderboard::boardId(const std::string& game, const std::string& leaderboard) {
    Rows rows = db_.query("SELECT id FROM boards WHERE game = ? AND name = ?",
                          {Param::of(game), Param::of(leaderboard)});
    if (rows.empty()) return std::nullopt;
    return rows[0][0].asInteger();
}

int64_t Leaderboard::boardIdCreating(const std::string& game, const std::string& leaderboard) {
    db_.execute("INSERT INTO boards (game, name) VALUES (?, ?) ON CONFLICT (game, name) DO NOTHING",
                {Param::of(game), Param::of(leaderboard)});
    std::optional<int64_t> id = boardId(game, leaderboard);
    if (!id) throw StoreError("board vanished after insert");
    return *id;
}

void Leaderboard::moveScore(int64_t board, std::optional<int32_t> from, int32_t to) {
    // The counters that change, with their net change: a replaced score often shares its coarser buckets
    // with the new one, and those need no write at all. One statement for all of them.
    std::map<std::pair<int, int64_t>, int64_t> deltas;
    for (int level = 0; level < kLevels; ++level) {
        deltas[{level, bucketKey(to) >> (kBitsPerLevel * level)}] += 1;
        if (from) deltas[{level, bucketKey(*from) >> (kBitsPerLevel * level)}] -= 1;
    }
    std::string sql = "INSERT INTO score_buckets (board, level, bucket, count) VALUES ";
    std::vector<Param> params;
    for (const auto& [key, delta] : deltas) {
        if (delta == 0) continue;
        if (!params.empty()) sql += ", ";
        sql += "(?, ?, ?, ?)";
        params.push_back(Param::of(board));
        params.push_back(Param::of(key.first));
        params.push_back(Param::of(key.second));
        params.push_back(Param::of(delta));
    }
    if (params.empty()) return;
    sql += " ON CONFLICT (board, level, bucket) DO UPDATE SET count = score_buckets.count + excluded.count";
    db_.execute(sql, params);
}

bool Leaderboard::submit(const Device& device, const std::string& leaderboard, int32_t score,
                         bool highToLow) {
    if (db_.dialect() == Dialect::Postgres) {
        // The same steps in one round trip: see zilvo_submit_score in Schema.cpp.
        Rows rows = db_.query("SELECT zilvo_submit_score(?, ?, ?, ?, ?, ?)",
                              {Param::of(device.game), Param::of(leaderboard), Param::of(device.id),
                               Param::of(score), Param::of(highToLow ? 1 : 0), Param::of(nowMicros())});
        return !rows.empty() && rows[0][0].text == "t";
    }
    // SQLite takes its write lock at BEGIN IMMEDIATE: the read below already sees the last writer's row.
    const std::string lockRow;
    // Two first submissions of one device can race to insert its row; the loser reads the winner's row.
    for (int attempt = 0; attempt < 3; ++attempt) {
        WriteTransaction tx(db_);
        int64_t board = boardIdCreating(device.game, leaderboard);
        Rows stored = db_.query("SELECT score FROM scores WHERE board = ? AND device = ?" + lockRow,
                                {Param::of(board), Param::of(device.id)});
        if (stored.empty()) {
            int64_t inserted = db_.execute(
                "INSERT INTO scores (board, device, score, achieved_at) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (board, device) DO NOTHING",
                {Param::of(board), Param::of(device.id), Param::of(score), Param::of(nowMicros())});
            if (inserted == 0) continue;  // rolled back by tx; read the other insert's row
            moveScore(board, std::nullopt, score);
            tx.commit();
            return true;
        }
        int64_t old = stored[0][0].asInteger();
        bool better = highToLow ? score > old : score < old;
        if (!better) {
            tx.commit();
            return false;
        }
        db_.execute("UPDATE scores SET score = ?, achieved_at = ? WHERE board = ? AND device = ?",
                    {Param::of(score), Param::of(nowMicros()), Param::of(board), Param::of(device.id)});
        moveScore(board, static_cast<int32_t>(old), score);
        tx.commit();
        return true;
    }
    throw StoreError("score row kept changing during a submission");
}

std::vector<RankedScore> Leaderboard::top(const std::string& game, const std::string& leaderboard, int count,
                                          bool highToLow, bool facebookOnly) {
    std::vector<RankedScore> list;
    std::optional<int64_t> board = boardId(game, leaderboard);
    if (!board) return list;
    std::string sql =
        "SELECT d.displayname, s.score FROM scores s JOIN devices d ON d.id = s.device WHERE s.board = ?";
    if (facebookOnly) sql += " AND d.facebookid IS NOT NULL";
    sql += highToLow ? " ORDER BY s.score DESC" : " ORDER BY s.score ASC";
    sql += ", s.achieved_at ASC, s.device ASC LIMIT ?";
    for (const Row& row : db_.query(sql, {Param::of(*board), Param::of(count)}))
        list.push_back({row[0].text, static_cast<int32_t>(row[1].asInteger())});
    return list;
}

int64_t Leaderboard::rank(const std::string& game, const std::string& leaderboard, int32_t score,
                          bool highToLow) {
    // One statement: the board found by name inside it (none: no rows, an empty sum, rank 1).
    const std::string board = "(SELECT id FROM boards WHERE game = ? AND name = ?)";
    // At each level, the siblings of the score's bucket (same parent) on the better side. One range per
    // level, joined by UNION ALL: each is a short walk of the primary key, which an OR of them is not.
    std::string sql = "SELECT COALESCE(SUM(c), 0) FROM (";
    std::vector<Param> params;
    int64_t key = bucketKey(score);
    for (int level = 0; level < kLevels; ++level) {
        int64_t bucket = key >> (kBitsPerLevel * level);
        int64_t first = (bucket >> kBitsPerLevel) << kBitsPerLevel;
        int64_t last = first + (1 << kBitsPerLevel) - 1;
        if (level > 0) sql += " UNION ALL ";
        sql += "SELECT SUM(count) AS c FROM score_buckets WHERE board = " + board +
               " AND level = ? AND bucket > ? AND bucket <= ?";
        params.push_back(Param::of(game));
        params.push_back(Param::of(leaderboard));
        params.push_back(Param::of(level));
        params.push_back(Param::of(highToLow ? bucket : first - 1));
        params.push_back(Param::of(highToLow ? last : bucket - 1));
    }
    sql += ") AS levels";
    Rows rows = db_.query(sql, params);
    return 1 + (rows.empty() ? 0 : rows[0][0].asInteger());
}

}  // namespace services
