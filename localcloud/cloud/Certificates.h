#pragma once
// The cloud's own certificate authority and HTTPS server certificate, made on first start in the
// state folder. The program is told to trust "ca.pem".
#include <string>
#include <vector>

namespace localcloud {

struct CertificatePaths {
    std::string caCertificate;
    std::string serverCertificate;
    std::string serverKey;
};

// Makes what is missing; keeps what exists. `names` are the host names and IP addresses the
// server certificate must cover. Private keys are written with mode 0600.
CertificatePaths ensureCertificates(const std::string& stateDir, const std::vector<std::string>& names);

}  // namespace localcloud
