/*
 * Starts two MariaDB servers, passes the port numbers to the first as SQL variables and then runs
 * the seed scripts, so that SET has to come before them.
 */
#include "Fixture.h"

#include <filesystem>
#include <string>

namespace mvtest {

// Members are initialised in declaration order, so freePort() is asked when both servers already
// exist. Without secondArgs the second server gets serverArgs too, while an empty list counts as
// given and passes it none.
Fixture::Fixture(bool bigBlob, const std::vector<std::string> &serverArgs,
                 const std::optional<std::vector<std::string>> &secondArgs, int directoryPort) :
    directory_(std::make_unique<MariaDbServer>(serverArgs, directoryPort)),
    second_(std::make_unique<MariaDbServer>(secondArgs.value_or(serverArgs))),
    deadPort_(MariaDbServer::freePort())
{
    const std::filesystem::path seeds = MV_SEED_DIR;
    directory_->exec("SET @port_same = '" + std::to_string(directory_->port()) + "', @port_second = '" +
                     std::to_string(second_->port()) + "', @port_dead = '" + std::to_string(deadPort_) + "'");
    directory_->execFile(seeds / "brinol.sql");
    directory_->execFile(seeds / "firma_a.sql");
    directory_->execFile(seeds / "company.sql");
    if (bigBlob)
        directory_->execFile(seeds / "company_big.sql");
    second_->execFile(seeds / "firma_b.sql");
    second_->execFile(seeds / "company.sql");
}

void seedDirectory(MariaDbServer &server)
{
    server.exec("SET @port_same = '1', @port_second = '1', @port_dead = '1'");
    server.execFile(std::filesystem::path(MV_SEED_DIR) / "brinol.sql");
}

}   // namespace mvtest
