// OpenStore: the connection pool of the configured store, with its schema in place.
//
// With a PostgreSQL connection string, every connection goes to that database; otherwise to the SQLite file
// "services.sqlite" in the data folder. The folder is made when absent, for either store. Throws StoreError
// when the store cannot be reached or its schema cannot be made.
#pragma once

#include <memory>
#include <string>

#include "services/store/Database.h"

namespace services {

std::unique_ptr<ConnectionPool> openStore(const std::string& dataDir, const std::string& postgres);

}  // namespace services
