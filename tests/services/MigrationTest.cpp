// A database made before schema versions were recorded is brought up to date with its data, and one made by
// a newer server is refused.
#include <sys/stat.h>

#include <memory>

#include "ServiceTest.h"
#include "services/store/PostgresDatabase.h"
#include "services/store/Schema.h"
#include "services/store/SqliteDatabase.h"

namespace services_test {
namespace {

// What the first release made (its tables, unversioned), written for the store under test.
const char* const kFirstRelease = R"SQL(
CREATE TABLE devices (id %ID%, game TEXT NOT NULL, devicename TEXT NOT NULL UNIQUE, displayname TEXT NOT NULL,
    email TEXT NOT NULL, platform TEXT NOT NULL, push_device TEXT NOT NULL, facebookid TEXT,
    created_at BIGINT NOT NULL);
CREATE TABLE boards (id %ID%, game TEXT NOT NULL, name TEXT NOT NULL, UNIQUE (game, name));
CREATE TABLE scores (board BIGINT NOT NULL, device BIGINT NOT NULL, score BIGINT NOT NULL,
    achieved_at BIGINT NOT NULL, PRIMARY KEY (board, device));
CREATE INDEX scores_by_score ON scores (board, score);
CREATE TABLE score_buckets (board BIGINT NOT NULL, level BIGINT NOT NULL, bucket BIGINT NOT NULL,
    count BIGINT NOT NULL, PRIMARY KEY (board, level, bucket));
CREATE TABLE codes (code TEXT PRIMARY KEY, game TEXT NOT NULL, kind TEXT NOT NULL, amount BIGINT NOT NULL,
    expires_at BIGINT, used_at BIGINT);
CREATE TABLE banners (name TEXT PRIMARY KEY, content_type TEXT NOT NULL, bytes %BLOB% NOT NULL);
CREATE TABLE promotions (id %ID%, game TEXT NOT NULL, banner TEXT, image_location TEXT, param TEXT,
    timeleft TEXT);
CREATE TABLE envelopes (id %ID%, received_at BIGINT NOT NULL, peer TEXT NOT NULL, body TEXT NOT NULL);
CREATE TABLE facebook_tokens (token_sha256 TEXT PRIMARY KEY, facebookid TEXT NOT NULL);
INSERT INTO codes (code, game, kind, amount) VALUES ('FROMBEFORE', 'com.brightmoor.nubrix.zilvoattack', 'cocoa', 7);
INSERT INTO devices (game, devicename, displayname, email, platform, push_device, created_at)
    VALUES ('com.brightmoor.zilvoattack', 'zdolddevice', 'Old', '', 'android', '', 0);
)SQL";

// Builds an unversioned database by hand, lets a real server upgrade it, and checks through the
// server's replies that the old code and device still work. The test then reads the recorded
// versions, starts the server again, and adds a version from the future to see the next start
// refused. The fixture's open() reaches the same store as the server, and the test uses it only
// while no server is running.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contained `from` would
    // not be replaced again. `from` must not be empty, since an empty string is found at every
    // position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class MigrationTest : public ServiceTest {
  protected:
    // For SQLite the data folder is made here, because the first call comes before any server has
    // run; on later calls mkdir fails on the existing folder, which does no harm. The caller owns
    // the handle, and dropping it closes the database.
    std::unique_ptr<services::Database> open() {
        if (kStore == StoreKind::Postgres)
            return std::make_unique<services::PostgresDatabase>(store().conninfo());
        ::mkdir(dataDir().c_str(), 0700);
        return std::make_unique<services::SqliteDatabase>(dataDir() + "/services.sqlite");
    }
};

TEST_F(MigrationTest, AFirstReleaseDatabaseIsUpgradedWithItsDataAndANewerOneIsRefused) {
    {
        // The inner scope drops this handle before the server opens the same store.
        auto db = open();
        bool pg = kStore == StoreKind::Postgres;
        // Both stores number the rows themselves but spell it differently: "id %ID%" becomes "id
        // BIGSERIAL PRIMARY KEY" or "id INTEGER PRIMARY KEY".
        std::string sql =
            replaced(kFirstRelease, "%ID%", pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY");
        db->script(replaced(sql, "%BLOB%", pg ? "BYTEA" : "BLOB"));
    }
    startServer(0);
    // The old row has kind cocoa and amount 7, which the reply joins to "give:cocoa_7".
    EXPECT_STREQ(json(redeem("FROMBEFORE").body)["param"].GetString(), "give:cocoa_7");
    Reply old = submit("zdolddevice", 42);
    ASSERT_EQ(old.status, 200) << old.body;
    EXPECT_EQ(rows(topScores(5, true)), std::vector<std::string>{"Old:42"});
    // The submitted 42 is the one score above 10, hence rank 2.
    EXPECT_EQ(rank(rankOf(10, true)), "2");
    ASSERT_EQ(server().stop(), 0);

    services::Rows versions = open()->query("SELECT version FROM schema_migrations ORDER BY version");
    // There must be one row for each version from 1 to the latest without a gap, so row i holds i
    // + 1.
    ASSERT_EQ(versions.size(), static_cast<size_t>(services::latestSchemaVersion()));
    for (size_t i = 0; i < versions.size(); ++i)
        EXPECT_EQ(versions[i][0].asInteger(), static_cast<int64_t>(i + 1));

    // A second start applies nothing again; a newer database is left alone.
    startServer(0);
    ASSERT_EQ(server().stop(), 0);
    // Version 999 plays the newer server; it only has to be above latestSchemaVersion().
    open()->execute("INSERT INTO schema_migrations (version, applied_at) VALUES (999, 0)");
    // Uses the same data under another address, so the refusal comes from the store's contents.
    ServerProcess refused(freeAddress(), dataDir(), store().args());
    std::string why;
    // The start is meant to fail, so it does not wait for busy ports; `why` receives the text that
    // is searched below.
    EXPECT_FALSE(refused.start(&why, false));
    EXPECT_NE(why.find("newer than this server knows"), std::string::npos) << why;
}

}  // namespace
}  // namespace services_test
