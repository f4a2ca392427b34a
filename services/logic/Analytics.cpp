#include "services/logic/Analytics.h"

namespace services {

void Analytics::keep(const std::string& peer, const std::string& body, int64_t now) {
    db_.execute("INSERT INTO envelopes (received_at, peer, body) VALUES (?, ?, ?)",
                {Param::of(now), Param::of(peer), Param::of(body)});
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
