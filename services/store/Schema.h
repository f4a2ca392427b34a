// Schema: brings a store's tables to the version this server knows, by ordered migrations recorded in the
// table `schema_migrations` (version, applied_at). Safe to run from several processes at once (PostgreSQL
// takes an advisory lock, SQLite its write lock) and on every start; all of it in one transaction.
#pragma once

#include "services/store/Database.h"

namespace services {

// Applies every migration the store lacks; returns the version it is at. Throws StoreError for a store
// whose version is newer than this server's (a later release wrote it: running on it could lose data).
int migrateSchema(Database& db);
int latestSchemaVersion();

}  // namespace services
