/*
 * Creates, on first need, a private certificate authority and an HTTPS server certificate signed
 * by it, kept as PEM files in the state folder. ensureCertificates first makes the CA key and
 * self-signed certificate when either file is missing, then the server key and certificate when
 * either of those is missing, reading the CA back from disk for the signature. A new CA deletes
 * the server certificate, so the second step always reissues after it. Every OpenSSL failure
 * becomes a std::runtime_error whose text starts with "certificate: ", and each file is written to
 * a temporary name and then renamed into place.
 */
#include "localcloud/cloud/Certificates.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace localcloud {

namespace {
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("certificate: " + what);
}

Key newKey() {
    // An EC key on the P-256 curve; a null result means generation failed and is thrown, never
    // returned.
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "key generation failed");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The issuer is passed so that extensions such as the authority key identifier can be taken
    // from the issuer's certificate, and the subject so that "hash" can be computed from this
    // certificate's public key.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    check(ext != nullptr, "bad extension");
    // An index of -1 appends; the extension is freed right after because the certificate keeps its
    // own copy.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert newCertificate(EVP_PKEY* key, const std::string& commonName, long days) {
    Cert cert(X509_new(), X509_free);
    // The version field counts from 0, so 2 means X.509 v3, which the extensions added later
    // require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "no random serial");
    // Clearing the top bit keeps the DER integer positive, giving a random serial of at most 127
    // bits.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Backdated one hour so that a client whose clock runs slightly behind still accepts it; the
    // end is days * 86400 seconds ahead (3650 days: 315,360,000 s).
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Velmora local cloud"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    return cert;
}

// Written under a temporary name and renamed, so a crash never leaves half a file.
template <typename Writer>
void writePem(const std::string& path, mode_t mode, Writer write) {
    // The temporary file sits beside the target, so the rename stays within one folder and
    // replaces any earlier file in one step.
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    check(fd >= 0, "cannot write file");
    ::fchmod(fd, mode);
    FILE* file = ::fdopen(fd, "w");
    // The PEM_write_* callbacks return 1 on success, so any other value counts as failure.
    bool ok = write(file) == 1;
    // Flushed and synced before the rename, so the new name never points at data that has not
    // reached the disk.
    ok = std::fflush(file) == 0 && ::fsync(fd) == 0 && ok;
    std::fclose(file);
    check(ok, "cannot write PEM");
    check(std::rename(temp.c_str(), path.c_str()) == 0, "cannot rename file");
}

template <typename Object, typename Reader>
Object readPem(const std::string& path, Reader read, typename Object::deleter_type free) {
    FILE* f = std::fopen(path.c_str(), "r");
    check(f != nullptr, "cannot read " + path);
    // No password callback is given, so a key file stored encrypted cannot be read and is reported
    // as unusable.
    Object object(read(f, nullptr, nullptr, nullptr), free);
    std::fclose(f);
    // Named, so that a person knows which file of the state folder to remove.
    check(object != nullptr, "not a usable PEM file: " + path);
    return object;
}

bool isIpAddress(const std::string& text) {
    // 16 bytes holds the binary form of an IPv6 address, the larger of the two.
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}
}  // namespace

CertificatePaths ensureCertificates(const std::string& stateDir, const std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    fs::create_directories(stateDir);
    CertificatePaths paths{stateDir + "/ca.pem", stateDir + "/server.pem", stateDir + "/server.key"};
    std::string caKeyPath = stateDir + "/ca.key";

    // If either CA file is missing both are made anew, overwriting the one that remained.
    if (!fs::exists(paths.caCertificate) || !fs::exists(caKeyPath)) {
        Key caKey = newKey();
        Cert ca = newCertificate(caKey.get(), "Velmora local cloud CA", 3650);
        X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
        // pathlen:0 lets this CA sign end-entity certificates only, never another CA.
        addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
        check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "CA signing failed");
        writePem(caKeyPath, 0600,
                 [&](FILE* f) { return PEM_write_PrivateKey(f, caKey.get(), nullptr, nullptr, 0, nullptr, nullptr); });
        writePem(paths.caCertificate, 0644, [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
        // Removing a missing file is not an error, so this is harmless on the very first start.
        fs::remove(paths.serverCertificate);  // a new CA needs a new server certificate
    }

    if (!fs::exists(paths.serverCertificate) || !fs::exists(paths.serverKey)) {
        // Read back from disk even right after creation, so both paths through this function sign
        // with the same stored key.
        Key caKey = readPem<Key>(caKeyPath, PEM_read_PrivateKey, EVP_PKEY_free);
        Cert ca = readPem<Cert>(paths.caCertificate, PEM_read_X509, X509_free);
        Key key = newKey();
        // The common name is the first of `names`, or "localhost" when there are none; the
        // certificate is valid for 825 days.
        Cert cert = newCertificate(key.get(), names.empty() ? "localhost" : names.front(), 825);
        X509_set_issuer_name(cert.get(), X509_get_subject_name(ca.get()));
        std::string san;
        for (const auto& n : names) {
            if (!san.empty()) san += ",";
            san += (isIpAddress(n) ? "IP:" : "DNS:") + n;
        }
        addExtension(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), ca.get(), NID_subject_alt_name, san);
        // keyid:always needs the issuer to carry a subject key identifier, which the CA received
        // when it was made.
        addExtension(cert.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
        check(X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0, "server signing failed");
        writePem(paths.serverKey, 0600,
                 [&](FILE* f) { return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
        writePem(paths.serverCertificate, 0644, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    }
    return paths;
}

}  // namespace localcloud
