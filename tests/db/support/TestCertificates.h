#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mvtest {

// Throw-away TLS certificates made with scripts/make-certificates.sh in a folder of their own,
// removed with it: an authority, a server certificate for "127.0.0.1" and "localhost", one for
// another host name, and a second authority that issued neither.
class TestCertificates {
public:
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates &) = delete;
    TestCertificates &operator=(const TestCertificates &) = delete;

    std::filesystem::path authority() const { return folder_ / "ca.pem"; }
    std::filesystem::path strangerAuthority() const { return folder_ / "stranger" / "ca.pem"; }
    // The certificate for the loopback names and its key, both PEM.
    std::filesystem::path serverCertificate() const { return folder_ / "server.pem"; }
    std::filesystem::path serverKey() const { return folder_ / "server.key"; }
    // Options for mariadbd: TLS with the loopback certificate, or with the other host's.
    std::vector<std::string> loopbackServerArgs() const { return serverArgs("server"); }
    std::vector<std::string> otherHostServerArgs() const { return serverArgs("other"); }
    static constexpr const char *kOtherHost = "db.other.invalid";

private:
    std::vector<std::string> serverArgs(const std::string &name) const;

    std::filesystem::path folder_;
};

}   // namespace mvtest
