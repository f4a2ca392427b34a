// Certificates: the private certificate authority and the server certificate for HTTPS.
//
// Without a certificate of its own, the server keeps a private CA in its data folder ("ca.pem", with its
// key "ca-key.pem") and issues itself a certificate for its address ("server-ADDRESS.pem" and its key),
// made with OpenSSL's EVP/X509 API. Files that exist and still fit (the server certificate signed by the
// CA, naming the address, not expired) are reused, so a client that trusts ca.pem keeps working across
// restarts. Keys are written readable by the owner only. The CA is limited by name constraints to the hosts
// it signs (all of 127.0.0.0/8 for a loopback address, else that one address); a CA without them, or
// without room for the address, is made again. Processes starting together on one folder take turns
// (a lock file, "certificates.lock"), and every file is written under a name of its own and renamed into
// place, so no process ever reads another's half-written file.
#pragma once

#include <string>

namespace services {

struct TlsFiles {
    std::string cert;
    std::string key;
};

// Makes or reuses the CA and the certificate for `address` in `dir`; throws std::runtime_error on failure.
TlsFiles ensureCertificates(const std::string& dir, const std::string& address);

}  // namespace services
