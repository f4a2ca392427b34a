/*
 * Keeps banner pictures and promotions in two tables, with nothing cached in between. A promotion
 * refers to its banner by name only, so the two are stored and fetched separately. The two static
 * checks touch no table and putBanner does not call them, so a caller that wants a name or picture
 * type checked does so first.
 */
#include "services/logic/Promotions.h"

namespace services {

namespace {
// Absent becomes NULL, and optionalCell turns NULL back into absent.
Param optionalText(const std::optional<std::string>& text) {
    return text ? Param::of(*text) : Param::null();
}
std::optional<std::string> optionalCell(const Cell& cell) {
    if (cell.null) return std::nullopt;
    return cell.text;
}
}  // namespace

void Promotions::putBanner(const Banner& banner) {
    db_.execute(
        "INSERT INTO banners (name, content_type, bytes) VALUES (?, ?, ?) "
        "ON CONFLICT (name) DO UPDATE SET content_type = excluded.content_type, bytes = excluded.bytes",
        {Param::of(banner.name), Param::of(banner.contentType), Param::blob(banner.bytes)});
}

std::optional<Banner> Promotions::banner(const std::string& name) {
    Rows rows = db_.query("SELECT name, content_type, bytes FROM banners WHERE name = ?", {Param::of(name)});
    if (rows.empty()) return std::nullopt;
    return Banner{rows[0][0].text, rows[0][1].text, rows[0][2].text};
}

int64_t Promotions::add(const Promotion& p) {
    Rows rows = db_.query(
        "INSERT INTO promotions (game, banner, image_location, param, timeleft) VALUES (?, ?, ?, ?, ?) "
        "RETURNING id",
        {Param::of(p.game), optionalText(p.banner), optionalText(p.imageLocation), optionalText(p.param),
         optionalText(p.timeleft)});
    return rows.at(0).at(0).asInteger();
}

std::vector<Promotion> Promotions::forGame(const std::string& game) {
    std::vector<Promotion> list;
    for (const Row& row : db_.query("SELECT game, banner, image_location, param, timeleft FROM promotions "
                                    "WHERE game = ? ORDER BY id",
                                    {Param::of(game)})) {
        // The braces fill Promotion in field order, so the SELECT must list its columns in that
        // order.
        list.push_back(Promotion{row[0].text, optionalCell(row[1]), optionalCell(row[2]),
                                 optionalCell(row[3]), optionalCell(row[4])});
    }
    return list;
}

std::string Promotions::pictureType(const std::string& b) {
    // compare stops at the end of b, so input shorter than the magic, even empty, simply does not
    // match.
    auto starts = [&](const std::string& magic) { return b.compare(0, magic.size(), magic) == 0; };
    if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
    if (starts("\xff\xd8\xff")) return "image/jpeg";
    if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
    // RIFF is a container for several formats, so the name at byte 8 decides. The size test comes
    // first because compare throws when 8 lies past the end.
    if (b.size() >= 12 && starts("RIFF") && b.compare(8, 4, "WEBP") == 0) return "image/webp";
    return "";
}

bool Promotions::validBannerName(const std::string& name) {
    // Refusing a leading dot also rules out "." and "..".
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace services
