/*
 * Adds codes and spends them, with all state in the codes table. redeem reads the row to choose
 * the exact refusal, then lets the conditional UPDATE decide, since another process may spend the
 * code in between.
 */
#include "services/logic/RedeemCodes.h"

namespace services {

bool RedeemCodes::add(const NewCode& code) {
    // A duplicate inserts no row, so the count is 0 and the stored code stays unchanged.
    return db_.execute(
               "INSERT INTO codes (code, game, kind, amount, expires_at) VALUES (?, ?, ?, ?, ?) "
               "ON CONFLICT (code) DO NOTHING",
               {Param::of(code.code), Param::of(code.game), Param::of(code.kind), Param::of(code.amount),
                code.expiresAt ? Param::of(*code.expiresAt) : Param::null()}) == 1;
}

RedeemVerdict RedeemCodes::redeem(const std::string& game, const std::string& code, int64_t now) {
    Rows rows = db_.query("SELECT game, kind, amount, expires_at, used_at FROM codes WHERE code = ?",
                          {Param::of(code)});
    if (rows.empty()) return {"0001", "unknown code", ""};
    const Row& row = rows[0];
    if (row[0].text != game) return {"0002", "code of another game", ""};
    // The expiry second itself is too late: 100 is refused at 100.
    if (!row[3].null && row[3].asInteger() <= now) return {"0003", "code expired", ""};
    if (!row[4].null) return {"0004", "code already used", ""};
    int64_t spent = db_.execute("UPDATE codes SET used_at = ? WHERE code = ? AND used_at IS NULL",
                                {Param::of(now), Param::of(code)});
    if (spent != 1) return {"0004", "code already used", ""};
    return {"0000", "OK", "give:" + row[1].text + "_" + std::to_string(row[2].asInteger())};
}

}  // namespace services
