/*
 * Fills a fresh folder with two authorities and two server certificates by running a shell script
 * once for each, and deletes the folder again in the destructor. serverArgs() turns a
 * certificate's name into the options a server needs.
 */
#include "TestCertificates.h"

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace mvtest {
namespace {

void make(const std::string &arguments)
{
    const std::string command = "bash '" MV_SOURCE_ROOT "/scripts/make-certificates.sh' " + arguments;
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot make test certificates: " + command);
}

}   // namespace

TestCertificates::TestCertificates()
{
    const fs::path root = MV_DB_TMP_DIR;
    fs::create_directories(root);
    std::string pattern = (root / "certificates-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a folder under " + root.string());
    folder_ = pattern;
    // Single quotes keep a path with spaces one word for the shell.
    const std::string folder = "'" + folder_.string() + "'";
    make("ca " + folder);
    make("server " + folder + " server 127.0.0.1 localhost");
    make("server " + folder + " other " + kOtherHost);
    // A subfolder of its own keeps this ca.pem from replacing the first authority's.
    make("ca '" + (folder_ / "stranger").string() + "'");
}

TestCertificates::~TestCertificates()
{
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::vector<std::string> TestCertificates::serverArgs(const std::string &name) const
{
    return {"--ssl-ca=" + authority().string(), "--ssl-cert=" + (folder_ / (name + ".pem")).string(),
            "--ssl-key=" + (folder_ / (name + ".key")).string()};
}

}   // namespace mvtest
