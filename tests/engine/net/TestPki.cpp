/*
 * Builds a small certificate chain with OpenSSL and stores it as PEM files in a temporary folder
 * that lives as long as the TestPki object. An authority signs itself; a server certificate is
 * signed with the authority's key, which is read back from disk through the paths in
 * CertificateFiles. So makeAuthority has to run before makeServer. Both share the serial counter
 * and the folder, and a failed check throws, with smart pointers freeing the keys and
 * certificates.
 */
#include "TestPki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace nettest {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context supplies the certificates from which values such as "hash" and "keyid:always"
    // are computed, so the subject needs its public key before this call.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    require(ext != nullptr, "extension");
    // X509_add_ext stores a copy, so the local extension still has to be freed; -1 appends it
    // after the existing ones.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

void writeKey(EVP_PKEY* key, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    require(f != nullptr, "open key file");
    // No cipher is given, so the key is written unencrypted and readKey needs no passphrase. The
    // result is checked only after fclose, so that a throw does not leak the file handle.
    bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    require(ok, "write key");
}

void writeCert(X509* cert, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    require(f != nullptr, "open certificate file");
    bool ok = PEM_write_X509(f, cert) == 1;
    std::fclose(f);
    require(ok, "write certificate");
}

KeyPtr readKey(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    require(f != nullptr, "open key file");
    KeyPtr key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::fclose(f);
    require(key != nullptr, "read key");
    return key;
}

CertPtr readCert(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    require(f != nullptr, "open certificate file");
    CertPtr cert(PEM_read_X509(f, nullptr, nullptr, nullptr), X509_free);
    std::fclose(f);
    require(cert != nullptr, "read certificate");
    return cert;
}

// A certificate for `key` named `name`, valid from an hour ago for a day, issuer fields not yet set.
CertPtr newCertificate(EVP_PKEY* key, const std::string& name, long serial) {
    CertPtr cert(X509_new(), X509_free);
    require(cert != nullptr, "new certificate");
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    return cert;
}

}  // namespace

TestPki::TestPki() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zilvo-net-pki-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and pattern
    // then holds the real folder name.
    require(mkdtemp(&pattern[0]) != nullptr, "temp folder");
    folder_ = pattern;
}

TestPki::~TestPki() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

CertificateFiles TestPki::makeAuthority(const std::string& name) {
    KeyPtr key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    require(key != nullptr, "CA key");
    CertPtr cert = newCertificate(key.get(), name, serial_++);
    // Issuer equal to subject is what marks this certificate as self-issued; both extension
    // arguments below are the same certificate for that reason.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // makeServer's authority key identifier is copied from this extension, so the CA must carry
    // it.
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers the names, the key and the extensions.
    // X509_sign returns the signature's size, hence the test for more than zero.
    require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign CA");
    // The name becomes the file name, so a second certificate with the same name in this folder
    // overwrites the first one's files.
    CertificateFiles files{folder_ + "/" + name + ".crt", folder_ + "/" + name + ".key"};
    writeCert(cert.get(), files.certificate);
    writeKey(key.get(), files.privateKey);
    return files;
}

CertificateFiles TestPki::makeServer(const CertificateFiles& authority, const std::string& name,
                                     const std::string& altNames) {
    KeyPtr caKey = readKey(authority.privateKey);
    CertPtr caCert = readCert(authority.certificate);
    KeyPtr key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    require(key != nullptr, "server key");
    CertPtr cert = newCertificate(key.get(), name, serial_++);
    // Verifiers find the issuer by name, so this must equal the CA's subject exactly.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
    addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), caCert.get(), NID_subject_alt_name, altNames);
    addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always");
    // The CA's private key signs, while the certificate carries the public half of the server's
    // own new key.
    require(X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0, "sign server");
    CertificateFiles files{folder_ + "/" + name + ".crt", folder_ + "/" + name + ".key"};
    writeCert(cert.get(), files.certificate);
    writeKey(key.get(), files.privateKey);
    return files;
}

}  // namespace nettest
