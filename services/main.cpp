// zilvo-services: the publisher's web services for development and tests (see services/README.md).
#include <cstdio>
#include <fstream>
#include <string>

#include "services/server/Options.h"
#include "services/server/Service.h"
#include "services/store/OpenStore.h"

int main(int argc, char** argv) {
    services::Options options;
    std::string error = services::parseOptions(argc, argv, options);
    if (options.help) {
        std::fputs(services::kUsage, stdout);
        return 0;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "zilvo-services: %s\n%s", error.c_str(), services::kUsage);
        return 2;
    }
    if (options.postgres.empty()) {
        // The data folder may name its database (scripts/serve's throwaway cluster, say).
        std::ifstream named(options.dataDir + "/" + services::kConninfoFileName);
        std::string line;
        if (named && std::getline(named, line) && !line.empty()) options.postgres = line;
    }
    try {
        // The store opens with the stop signals still at their defaults: a SIGTERM while it waits on a
        // database ends the process at once.
        std::unique_ptr<services::ConnectionPool> pool =
            services::openStore(options.dataDir, options.postgres);
        // Before any thread starts, so that only the main thread takes the stop signals.
        services::blockStopSignals();
        if (options.command == "serve") return services::serve(options, *pool);
        return services::runCommand(options, *pool);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zilvo-services: %s\n", e.what());
        return 1;
    }
}
