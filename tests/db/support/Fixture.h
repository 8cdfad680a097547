#pragma once

#include "MariaDbServer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mvtest {

// Two seeded servers, as the routing meets them:
//  - directory(): the directory database `brinol` and Firma A's database;
//  - second(): Firma B's database, on another port.
// Both companies hold the same documents and partners (tests/data/company.sql); their PDFs
// name their company. SeedData.h names what is where. The `firmy` rows point at these ports
// and at deadPort(), a port nothing listened on when the fixture started.
class Fixture {
public:
    // bigBlob adds the 50 MiB document to Firma A (about a second more); serverArgs go to both
    // servers (TLS certificates, for one), secondArgs where the second server is to differ.
    // directoryPort, when not 0, is the directory server's port (a network of the test's own).
    explicit Fixture(bool bigBlob = false, const std::vector<std::string> &serverArgs = {},
                     const std::optional<std::vector<std::string>> &secondArgs = std::nullopt,
                     int directoryPort = 0);

    MariaDbServer &directory() { return *directory_; }
    MariaDbServer &second() { return *second_; }
    int deadPort() const { return deadPort_; }

private:
    std::unique_ptr<MariaDbServer> directory_;
    std::unique_ptr<MariaDbServer> second_;
    int deadPort_ = 0;
};

// The directory database alone on a server of its own, for tests of a single connection: its
// logins are those of the seed data, its `firmy` rows point at no server of ours.
void seedDirectory(MariaDbServer &server);

}   // namespace mvtest
