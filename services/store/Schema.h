// Schema: creates the services' tables in a store that lacks them; safe to run from several processes at
// once (PostgreSQL takes an advisory lock, SQLite its write lock) and on every start.
#pragma once

#include "services/store/Database.h"

namespace services {

void createSchema(Database& db);

}  // namespace services
