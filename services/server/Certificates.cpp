/*
 * Makes a private CA and a server certificate signed by it, or reuses those on disk.
 * ensureCertificates holds the folder lock throughout, settles the CA first and then checks the
 * server pair against that CA's key, so a remade CA leads to a new server certificate as well.
 * newCert builds only the common part: its caller sets the issuer, adds the extensions and signs
 * last, because the signature covers all of them.
 */
#include "services/server/Certificates.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace services {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

constexpr long kCaDays = 3650;
constexpr long kServerDays = 825;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("certificates: " + what);
}

Key newKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) fail("cannot make a key");
    return Key(key, EVP_PKEY_free);
}

// A file that is missing or cannot be parsed gives a null key, not an error, and
// ensureCertificates then makes a new one. readCert works the same way.
Key readKey(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return Key(nullptr, EVP_PKEY_free);
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return Key(key, EVP_PKEY_free);
}

Cert readCert(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return Cert(nullptr, X509_free);
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return Cert(cert, X509_free);
}

// Writes through a temporary file and a rename, so a crash never leaves half a PEM file behind.
template <typename WriteFn>
void writePem(const std::string& path, mode_t mode, WriteFn write) {
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    // The mode is given at creation, not by a later chmod, so a new key file is not open to others
    // even briefly.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0) fail("cannot write " + temp);
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        fail("cannot write " + temp);
    }
    bool ok = write(f) == 1;
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = std::fflush(f) == 0 && ::fsync(fd) == 0 && ok;
    std::fclose(f);
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        fail("cannot write " + path);
    }
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The "hash" key identifier is computed from the subject's public key, and the authority key
    // identifier is copied from the issuer, so both must already hold what is asked of them.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext || X509_add_ext(cert, ext, -1) != 1) {
        X509_EXTENSION_free(ext);
        fail("cannot add an extension");
    }
    // X509_add_ext stores a copy, so this one is freed on success too.
    X509_EXTENSION_free(ext);
}

Cert newCert(EVP_PKEY* key, const std::string& commonName, long days) {
    Cert cert(X509_new(), X509_free);
    if (!cert) fail("out of memory");
    // The field counts from zero: 2 means version 3, the one that has extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) fail("no random serial");
    // With the top bit clear, the serial is a positive DER integer without an extra zero byte:
    // 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    if (!bn || !BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()))) fail("cannot set a serial");
    BN_free(bn);
    // Starts an hour in the past, so that a client whose clock runs slightly behind accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Zilvo Services"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

// The hosts a CA for this address may sign: all of loopback for a loopback address, else that address.
std::string permittedFor(const std::string& address) {
    return address.rfind("127.", 0) == 0 ? "127.0.0.0/255.0.0.0" : address + "/255.255.255.255";
}

// Whether the CA's name constraints let it sign a certificate for the address (false without any: a CA
// from before they were set is made again).
bool caPermits(X509* ca, const std::string& address) {
    unsigned char ip[4];
    if (inet_pton(AF_INET, address.c_str(), ip) != 1) return false;
    auto* constraints =
        static_cast<NAME_CONSTRAINTS*>(X509_get_ext_d2i(ca, NID_name_constraints, nullptr, nullptr));
    if (!constraints) return false;
    bool permitted = false;
    for (int i = 0; i < sk_GENERAL_SUBTREE_num(constraints->permittedSubtrees); ++i) {
        GENERAL_SUBTREE* tree = sk_GENERAL_SUBTREE_value(constraints->permittedSubtrees, i);
        // An IPv4 range is 8 bytes, four of address and then four of mask; entries of other kinds
        // or lengths are passed over.
        if (tree->base->type != GEN_IPADD || tree->base->d.iPAddress->length != 8) continue;
        const unsigned char* range = tree->base->d.iPAddress->data;
        bool inside = true;
        for (int b = 0; b < 4; ++b) inside = inside && (ip[b] & range[4 + b]) == (range[b] & range[4 + b]);
        permitted = permitted || inside;
    }
    NAME_CONSTRAINTS_free(constraints);
    return permitted;
}

// One process at a time makes or renews the files of a data folder; the others then read its files.
class FolderLock {
  public:
    explicit FolderLock(const std::string& dir) {
        fd_ = ::open((dir + "/certificates.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) fail("cannot lock " + dir + "/certificates.lock");
    }
    // Closing the descriptor releases the lock; the lock file itself stays.
    ~FolderLock() { ::close(fd_); }

  private:
    int fd_ = -1;
};

bool stillFits(X509* cert, EVP_PKEY* caKey, const std::string& address) {
    if (!cert || X509_verify(cert, caKey) != 1) return false;
    // Looks at the IP entries of the subject alternative name, so the address in the common name
    // would not be enough.
    if (X509_check_ip_asc(cert, address.c_str(), 0) != 1) return false;
    // Renewed a month before it runs out.
    time_t soon = time(nullptr) + 30L * 24 * 3600;
    // X509_cmp_time returns 0 on error, so a date it cannot read also leads to a new certificate.
    if (X509_cmp_time(X509_get0_notAfter(cert), &soon) <= 0) return false;
    return true;
}

}  // namespace

TlsFiles ensureCertificates(const std::string& dir, const std::string& address) {
    FolderLock lock(dir);
    std::string caPath = dir + "/ca.pem", caKeyPath = dir + "/ca-key.pem";
    Cert ca = readCert(caPath);
    Key caKey = readKey(caKeyPath);
    // A missing file, a key that does not belong to the certificate, or a range without the
    // address each lead to a new CA, which clients then have to trust afresh.
    if (!ca || !caKey || X509_check_private_key(ca.get(), caKey.get()) != 1 ||
        !caPermits(ca.get(), address)) {
        caKey = newKey();
        ca = newCert(caKey.get(), "Zilvo Services private CA", kCaDays);
        X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
        // Path length 0 lets this CA sign server certificates but no further CA.
        addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
        // A leaked CA key can then sign nothing a client would take for another host.
        std::string permitted = "critical,permitted;IP:" + permittedFor(address);
        addExtension(ca.get(), ca.get(), NID_name_constraints, permitted.c_str());
        if (X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) fail("cannot sign the CA");
        // If the process dies between the two writes, key and certificate no longer match, and the
        // next run makes both again.
        writePem(caKeyPath, 0600, [&](FILE* f) {
            return PEM_write_PrivateKey(f, caKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
        });
        writePem(caPath, 0644, [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
    }

    TlsFiles files{dir + "/server-" + address + ".pem", dir + "/server-" + address + "-key.pem"};
    Cert cert = readCert(files.cert);
    Key key = readKey(files.key);
    if (cert && key && X509_check_private_key(cert.get(), key.get()) == 1 &&
        stillFits(cert.get(), caKey.get(), address))
        return files;

    key = newKey();
    cert = newCert(key.get(), address, kServerDays);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(ca.get()));
    addExtension(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    std::string san = "IP:" + address;
    addExtension(cert.get(), ca.get(), NID_subject_alt_name, san.c_str());
    // Needs the subject key identifier that the CA was given above; "always" makes this fail
    // without one.
    addExtension(cert.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    if (X509_sign(cert.get(), caKey.get(), EVP_sha256()) == 0) fail("cannot sign the server certificate");
    writePem(files.key, 0600, [&](FILE* f) {
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    writePem(files.cert, 0644, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    return files;
}

}  // namespace services
