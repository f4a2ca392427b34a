// Service: runs zilvo-services on one address until SIGTERM or SIGINT, and its data commands.
//
// `serve` listens on the three fixed ports of the address (HTTP 10000, HTTPS 10001, HTTP 10002), prints one
// "zilvo-services: serving ..." line when all three and the admin socket accept connections, and on a stop
// signal stops accepting, wakes stalled replies and returns 0 once every request thread has ended. It returns
// 1 when a port cannot be bound or TLS cannot be set up. The caller blocks SIGTERM and SIGINT in every thread
// first (see blockStopSignals).
#pragma once

#include "services/server/Options.h"
#include "services/store/Database.h"

namespace services {

constexpr int kRedeemPort = 10000;
constexpr int kLeaderboardPort = 10001;
constexpr int kAnalyticsPort = 10002;
// The admin listener: a Unix socket in the data folder, mode 0600 (never on the public ports).
constexpr const char* kAdminSocketName = "admin.sock";

// Blocks SIGTERM and SIGINT for this thread and the threads it starts later, and ignores SIGPIPE.
void blockStopSignals();
// Waits for SIGTERM or SIGINT (blocked first with blockStopSignals); the signal that came.
int waitForStopSignal();
int serve(const Options& options, ConnectionPool& pool);
// Runs a data command (add-code, add-promotion, add-facebook-token, analytics); returns the exit status.
int runCommand(const Options& options, ConnectionPool& pool);

}  // namespace services
