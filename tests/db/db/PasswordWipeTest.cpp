// Once a connection has logged in, its password is nowhere in the process's memory: not in our
// copy, not in the encoded bytes handed to the client library, not in the library's own copy.
#include "DbTestSupport.h"
#include "Fixture.h"
#include "core/Wipe.h"
#include "db/DbQuery.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

extern char **environ;

using namespace dbtest;

namespace {

// The password is only ever held here masked, so that the search does not find the test's own
// copy of what it looks for.
constexpr unsigned char kMask = 0x5a;
constexpr unsigned long kPiece = 16ul << 20;
constexpr unsigned long kLargestMapping = 4ul << 30;

// A random password and its mysql_native_password hash, made by another process and read
// straight from a pipe into a buffer that is wiped at once. Returns the masked password.
std::string makeSecret(std::string &hash, QString &password)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    const char *argv[] = {"python3", "-c",
                          "import hashlib, secrets\n"
                          "p = 'Wp' + secrets.token_hex(10)\n"
                          "h = hashlib.sha1(hashlib.sha1(p.encode()).digest()).hexdigest().upper()\n"
                          "print(p + ' *' + h, end='')\n",
                          nullptr};
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, "python3", &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    char buffer[128] = {};
    ssize_t got = 0;
    while (spawned == 0 && got < ssize_t(sizeof buffer) - 1) {
        const ssize_t n = ::read(pipeEnds[0], buffer + got, sizeof buffer - 1 - got);
        if (n <= 0)
            break;
        got += n;
    }
    ::close(pipeEnds[0]);
    if (spawned == 0)
        ::waitpid(child, nullptr, 0);
    const char *space = static_cast<const char *>(std::memchr(buffer, ' ', std::size_t(got)));
    std::string masked;
    if (space) {
        for (const char *c = buffer; c < space; ++c)
            masked.push_back(char(*c ^ kMask));
        hash.assign(space + 1, std::size_t(buffer + got - (space + 1)));
        password = QString::fromLatin1(buffer, space - buffer);
    }
    std::memset(buffer, 0, sizeof buffer);
    asm volatile("" : : "r"(buffer) : "memory");
    return masked;
}

// Where the password occurs in this process's writable memory, as 8-bit text or UTF-16.
std::string occurrences(const std::string &masked)
{
    std::string plain, wide;
    for (char c : masked) {
        plain.push_back(char(c ^ kMask));
        wide.push_back(char(c ^ kMask));
        wide.push_back('\0');
    }
    // The needles are made here and wiped before returning; the search skips their own memory.
    const auto *plainAt = plain.data();
    const auto *wideAt = wide.data();
    std::ostringstream found;
    std::ifstream maps("/proc/self/maps");
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    std::string line;
    std::string chunk;
    while (std::getline(maps, line)) {
        unsigned long from = 0, to = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, perms) != 3 || perms[0] != 'r' ||
            perms[1] != 'w')
            continue;
        // The address sanitizer's shadow is terabytes of reserved address space, not data.
        if (to - from > kLargestMapping)
            continue;
        // In pieces that overlap by a needle's length, so that none is missed at a seam.
        for (unsigned long start = from; start < to; start += kPiece) {
            const unsigned long end = std::min(to, start + kPiece + wide.size());
            chunk.resize(end - start);
            if (::pread(mem, chunk.data(), chunk.size(), off_t(start)) != ssize_t(chunk.size()))
                break;
            for (const std::string *needle : {&plain, &wide}) {
                for (std::size_t at = chunk.find(*needle); at != std::string::npos && at < kPiece;
                     at = chunk.find(*needle, at + 1)) {
                    const auto *where = reinterpret_cast<const char *>(start + at);
                    if (where == plainAt || where == wideAt)
                        continue;
                    found << line << " +" << (start - from + at) << (needle == &wide ? " (UTF-16)" : "")
                          << '\n';
                }
            }
        }
    }
    ::close(mem);
    std::memset(chunk.data(), 0, chunk.size());
    std::memset(plain.data(), 0, plain.size());
    std::memset(wide.data(), 0, wide.size());
    return found.str();
}

TEST(PasswordWipe, AConnectedConnectionKeepsNoPasswordInMemory)
{
    mvtest::Fixture fixture;
    std::string hash;
    QString password;
    const std::string masked = makeSecret(hash, password);
    ASSERT_FALSE(masked.empty()) << "python3 made no password";
    // The search finds the password while it is held: it can see what it looks for.
    EXPECT_FALSE(occurrences(masked).empty());

    fixture.directory().exec("CREATE USER 'wiped'@'127.0.0.1' IDENTIFIED BY PASSWORD '" + hash +
                             "'; GRANT SELECT ON brinol.* TO 'wiped'@'127.0.0.1'");
    {
        DbConnection connection;
        pointAt(connection, fixture.directory(), "brinol", "wiped", "");
        connection.setPassword(password);
        wipe(password);   // the caller's copy is the caller's to wipe
        DbQuery query(connection);
        query.setSQL(QStringLiteral("select count(*) from firmy"));
        query.open();
        ASSERT_FALSE(query.eof());
        EXPECT_TRUE(connection.connected());
        EXPECT_EQ(occurrences(masked), std::string());

        // Connecting again without the password set anew says so, rather than logging in without one.
        connection.disconnect();
        const QString message = errorOf([&] { query.open(); });
        EXPECT_NE(message.indexOf(QStringLiteral("was used up by the last connection")), -1)
            << message.toStdString();
    }
}

}   // namespace
