#include "DbTestSupport.h"
#include "Fixture.h"
#include "LoopbackProxy.h"
#include "db/DbQuery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

using namespace dbtest;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;
using mvtest::LoopbackProxy;

namespace {

// One seeded pair of servers for the suite; every test reads only.
class LoopbackProxyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<mvtest::Fixture>(); }
    static void TearDownTestSuite() { fixture_.reset(); }
    static mvtest::MariaDbServer &server() { return fixture_->directory(); }

    // Firma A's database, through the proxy.
    static void pointThrough(DbConnection &connection, const LoopbackProxy &proxy)
    {
        pointAtCompany(connection, server(), seed::kCompanyA);
        connection.setPort(proxy.port());
    }

private:
    static inline std::unique_ptr<mvtest::Fixture> fixture_;
};

// A blocking loopback connection that gives up reading after a few seconds.
class RawClient {
public:
    explicit RawClient(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0))
    {
        timeval timeout{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(fd_); }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return connected_; }

    // One MySQL packet, header included; what came so far when the stream ends early.
    std::string readPacket()
    {
        std::string packet = readExactly(4);
        if (packet.size() < 4)
            return packet;
        const auto byte = [&](int i) { return std::size_t(static_cast<unsigned char>(packet[i])); };
        return packet + readExactly(byte(0) | byte(1) << 8 | byte(2) << 16);
    }

    // Everything up to the end of the stream; "eof" tells whether it ended (not a timeout).
    std::string readToEnd(bool *eof)
    {
        std::string bytes;
        char buffer[4096];
        ssize_t size;
        while ((size = recv(fd_, buffer, sizeof buffer, 0)) > 0)
            bytes.append(buffer, std::size_t(size));
        *eof = size == 0;
        return bytes;
    }

    void send(const std::string &bytes)
    {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    void endWriting() { shutdown(fd_, SHUT_WR); }

private:
    std::string readExactly(std::size_t size)
    {
        std::string bytes(size, '\0');
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = recv(fd_, bytes.data() + got, size - got, 0);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        bytes.resize(got);
        return bytes;
    }

    int fd_;
    bool connected_ = false;
};

std::chrono::milliseconds since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST_F(LoopbackProxyTest, CarriesAQueryAndRecordsEachDirection)
{
    LoopbackProxy proxy(server().port(), {.record = true});
    DbConnection connection;
    pointThrough(connection, proxy);
    DbQuery query(connection);
    query.setSQL(QStringLiteral("select nazevpodni from adresar where ico = '12345679'"));
    query.open();
    EXPECT_EQ(query.asText(0), QStringLiteral("Novák s.r.o."));
    const mvtest::ConnectionRecord first = proxy.connections().at(0);
    const std::string name = "Nov\xe1k s.r.o.";   // as the connection's cp1250 carries it
    EXPECT_THAT(first.toClient, HasSubstr(name));
    EXPECT_THAT(first.toServer, Not(HasSubstr(name)));
    EXPECT_THAT(first.toServer, HasSubstr("where ico = '12345679'"));
    EXPECT_THAT(first.toServer, HasSubstr(seed::kCompanyA.user));
    // The stock login hashes the password.
    EXPECT_THAT(proxy.allBytes(), HasSubstr(name));
    EXPECT_THAT(proxy.allBytes(), Not(HasSubstr(seed::kCompanyA.password)));
    // Greeting, login, statement at the least.
    EXPECT_GE(first.turns, 3);

    // The same statement again, then one whose answer takes many reads: as many turns each.
    query.close();
    query.open();
    const int afterSecond = proxy.connections().at(0).turns;
    query.close();
    query.setSQL(QStringLiteral("select repeat('x', 3000000)"));
    query.open();
    EXPECT_EQ(query.asText(0).size(), 3000000);
    const mvtest::ConnectionRecord last = proxy.connections().at(0);
    EXPECT_EQ(last.turns - afterSecond, afterSecond - first.turns);
    EXPECT_GT(last.toClient.size(), first.toClient.size() + 3000000);
    EXPECT_EQ(proxy.connections().size(), 1u);
}

TEST_F(LoopbackProxyTest, RecordsExactlyWhatCrossedAndPassesClosesBothWays)
{
    LoopbackProxy proxy(server().port(), {.record = true});
    {
        // The server ends the exchange: a login it cannot read gets an error, then the close.
        RawClient client(proxy.port());
        ASSERT_TRUE(client.connected());
        const std::string greeting = client.readPacket();
        ASSERT_GT(greeting.size(), 4u);
        EXPECT_EQ(proxy.connections().at(0).turns, 1);
        const std::string login("\x02\x00\x00\x01\x00\x00", 6);
        client.send(login);
        bool eof = false;
        const std::string answer = client.readToEnd(&eof);
        EXPECT_TRUE(eof);
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(answer[4], '\xff') << "an error packet";

        const mvtest::ConnectionRecord record = proxy.connections().at(0);
        EXPECT_EQ(record.toServer, login);
        EXPECT_EQ(record.toClient, greeting + answer);
        EXPECT_EQ(record.turns, 2);
    }
    {
        // The client ends it: its close reaches the server, whose close comes back.
        RawClient client(proxy.port());
        ASSERT_TRUE(client.connected());
        ASSERT_GT(client.readPacket().size(), 4u);
        client.endWriting();
        bool eof = false;
        EXPECT_EQ(client.readToEnd(&eof), "");
        EXPECT_TRUE(eof);
        EXPECT_EQ(proxy.connections().at(1).turns, 1);
        EXPECT_EQ(proxy.connections().at(1).toServer, "");
    }
}

TEST_F(LoopbackProxyTest, DelayHoldsTheConnectAndEachReadAndTurnsFollowTheTime)
{
    // The first connection of the process loads the client library: not in the times below.
    {
        DbConnection direct;
        pointAtCompany(direct, server(), seed::kCompanyA);
        direct.connect();
    }
    constexpr auto kDelay = 25ms;
    constexpr auto kTurn = 2 * kDelay;   // there and back
    LoopbackProxy proxy(server().port(), {.delay = kDelay});
    DbConnection connection;
    pointThrough(connection, proxy);
    DbQuery query(connection);
    query.setSQL(QStringLiteral("select 1"));

    Clock::time_point start = Clock::now();
    query.open();   // connects first
    std::chrono::milliseconds took = since(start);
    mvtest::ConnectionRecord record = proxy.connections().at(0);
    EXPECT_EQ(record.toClient, "") << "recorded without being asked";
    // Greeting, login, statement: each flight from the server comes a round trip after the
    // client's last (the greeting a connect delay and a read delay after the client's connect).
    EXPECT_GE(record.turns, 3);
    EXPECT_GE(took, record.turns * kTurn);
    EXPECT_LT(took, (record.turns + 2) * kTurn);

    // Once connected, only the statement's own turns.
    query.close();
    const int turnsBefore = record.turns;
    start = Clock::now();
    query.open();
    took = since(start);
    record = proxy.connections().at(0);
    EXPECT_GE(record.turns, turnsBefore + 1);
    EXPECT_GE(took, (record.turns - turnsBefore) * kTurn);
    EXPECT_LT(took, (record.turns - turnsBefore + 2) * kTurn);
}

TEST_F(LoopbackProxyTest, TrickleSendsTheServerBytesOneAtATime)
{
    constexpr auto kPause = 3ms;
    LoopbackProxy proxy(server().port(), {.record = true, .trickle = kPause});
    RawClient client(proxy.port());
    ASSERT_TRUE(client.connected());
    const Clock::time_point start = Clock::now();
    const std::string greeting = client.readPacket();
    const std::chrono::milliseconds took = since(start);

    ASSERT_GT(greeting.size(), 50u);
    EXPECT_EQ(proxy.connections().at(0).toClient, greeting);
    const auto pauses = static_cast<int>(greeting.size()) - 1;
    EXPECT_GE(took, pauses * kPause);
    EXPECT_LT(took, pauses * kPause + 300ms);
}

TEST_F(LoopbackProxyTest, CloseAllCutsLiveConnectionsAndLaterOnesStillPass)
{
    LoopbackProxy proxy(server().port());
    DbConnection connection;
    pointThrough(connection, proxy);
    DbQuery query(connection);
    query.setSQL(QStringLiteral("select 1"));
    query.open();
    query.close();

    const Clock::time_point start = Clock::now();
    proxy.closeAll();
    const QString message = errorOf([&] { query.open(); });
    EXPECT_LT(since(start), 2s) << "the cut connection must fail at once, not time out";
    EXPECT_FALSE(message.isEmpty());

    connection.disconnect();
    pointThrough(connection, proxy);
    query.open();
    EXPECT_EQ(query.asText(0), QStringLiteral("1"));
    EXPECT_EQ(proxy.connections().size(), 2u);
}

}   // namespace
