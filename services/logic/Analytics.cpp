#include "services/logic/Analytics.h"

namespace services {

void Analytics::keep(const std::string& peer, const std::string& body, int64_t now) {
    Rows rows = db_.query("INSERT INTO envelopes (received_at, peer, body) VALUES (?, ?, ?) RETURNING id",
                          {Param::of(now), Param::of(peer), Param::of(body)});
    int64_t id = rows.empty() ? 0 : rows[0][0].asInteger();
    // Trimmed now and then rather than on every envelope: the oldest beyond the count, and any too old.
    if (id % kTrimEvery == 0)
        db_.execute("DELETE FROM envelopes WHERE id <= ? OR received_at < ?",
                    {Param::of(id - kMaxKept), Param::of(now - kMaxAgeSeconds)});
}

std::vector<Envelope> Analytics::envelopes(int64_t afterId) {
    std::vector<Envelope> list;
    for (const Row& row :
         db_.query("SELECT id, received_at, peer, body FROM envelopes WHERE id > ? ORDER BY id",
                   {Param::of(afterId)}))
        list.push_back({row[0].asInteger(), row[1].asInteger(), row[2].text, row[3].text});
    return list;
}

}  // namespace services
