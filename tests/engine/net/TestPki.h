// A private certificate authority made for one test run, and server certificates it signs, written as PEM
// files into a temporary folder (so that both the loopback HTTPS server and the client's CA setting can
// take them by path).
#pragma once

#include <string>

namespace nettest {

struct CertificateFiles {
    std::string certificate;  // PEM path
    std::string privateKey;   // PEM path
};

class TestPki {
  public:
    TestPki();
    ~TestPki();
    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;

    // A new self-signed CA under that name. Returns the paths of its certificate and key.
    CertificateFiles makeAuthority(const std::string& name);
    // A server certificate signed by `authority` (as returned by makeAuthority), valid for the given
    // subjectAltName list in OpenSSL's notation ("IP:127.0.0.1,DNS:localhost").
    CertificateFiles makeServer(const CertificateFiles& authority, const std::string& name,
                                const std::string& altNames);
    const std::string& folder() const { return folder_; }

  private:
    std::string folder_;
    long serial_ = 1;
};

}  // namespace nettest
