/*
 * Makes sure the data folder exists, picks how connections are opened, and uses a first lease to
 * bring the schema up to date, so that the caller gets either a pool whose store is ready or an
 * exception.
 */
#include "services/store/OpenStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "services/store/PostgresDatabase.h"
#include "services/store/Schema.h"
#include "services/store/SqliteDatabase.h"

namespace services {

std::unique_ptr<ConnectionPool> openStore(const std::string& dataDir, const std::string& postgres) {
    // The data folder holds the SQLite file and, for either store, the TLS files.
    if (::mkdir(dataDir.c_str(), 0700) != 0 && errno != EEXIST)
        throw StoreError("cannot make the data folder " + dataDir + ": " + std::strerror(errno));
    ConnectionPool::Opener opener;
    if (!postgres.empty()) {
        opener = [postgres] { return std::unique_ptr<Database>(new PostgresDatabase(postgres)); };
    } else {
        std::string path = dataDir + "/services.sqlite";
        opener = [path] { return std::unique_ptr<Database>(new SqliteDatabase(path)); };
    }
    auto pool = std::make_unique<ConnectionPool>(opener);
    {
        // The inner block ends the lease before the pool is returned.
        auto db = pool->lease();
        migrateSchema(*db);
    }
    return pool;
}

}  // namespace services
