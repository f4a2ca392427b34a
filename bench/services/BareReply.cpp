// services_bare_reply: the floor under the front benchmark. It takes zilvo-services' command line as
// scripts/serve gives it and answers every request on the three ports with one fixed reply, through the
// same listener, without a store: nginx in front of it measures what the front and HTTP alone cost.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "services/server/Certificates.h"
#include "services/server/Listener.h"
#include "services/server/Service.h"

int main(int argc, char** argv) {
    std::string address, dataDir, command;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--address" && i + 1 < argc)
            address = argv[++i];
        else if (arg == "--data-dir" && i + 1 < argc)
            dataDir = argv[++i];
        else if (arg == "certificates")
            command = arg;
        else if (arg == "--front")
            continue;
        else if (arg.rfind("--", 0) == 0 && i + 1 < argc)
            ++i;  // options it does not need
    }
    if (command == "certificates") {
        services::TlsFiles files = services::ensureCertificates(dataDir, address);
        std::printf("%s/ca.pem\n%s\n%s\n", dataDir.c_str(), files.cert.c_str(), files.key.c_str());
        return 0;
    }
    services::blockStopSignals();
    std::vector<std::unique_ptr<services::RequestServer>> servers;
    std::vector<std::unique_ptr<services::Listener>> listeners;
    for (int port : {10000, 10001, 10002}) {
        servers.push_back(std::make_unique<services::RequestServer>());
        auto fixed = [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"data\":{\"rank\":\"1\"}}", "application/json");
        };
        servers.back()->Get(".*", fixed);
        servers.back()->Post(".*", fixed);
        listeners.push_back(
            std::make_unique<services::Listener>(*servers.back(), services::ListenerLimits{}));
        std::string why;
        if (!listeners.back()->bindTcp(address, port, &why)) {
            std::fprintf(stderr, "zilvo-services: cannot listen on %s:%d (%s)\n", address.c_str(), port,
                         why.c_str());
            return 1;
        }
    }
    if (!services::Listener::startAll(listeners)) return 1;
    std::printf("zilvo-services: serving %s (bare fixed reply)\n", address.c_str());
    std::fflush(stdout);
    services::waitForStopSignal();
    for (auto& l : listeners) l->stop();
    return 0;
}
