#include "FakeClearTextServer.h"

#include "LoopbackSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>

namespace mvtest {
namespace {

constexpr const char *kClearText = "mysql_clear_password";
constexpr const char *kNative = "mysql_native_password";

// Capability flags of the protocol.
constexpr uint32_t kLongFlag = 1u << 2;
constexpr uint32_t kConnectWithDb = 1u << 3;
constexpr uint32_t kProtocol41 = 1u << 9;
constexpr uint32_t kTransactions = 1u << 13;
constexpr uint32_t kSecureConnection = 1u << 15;
constexpr uint32_t kMultiStatements = 1u << 16;
constexpr uint32_t kMultiResults = 1u << 17;
constexpr uint32_t kPluginAuth = 1u << 19;
constexpr uint32_t kPluginAuthLenencData = 1u << 21;
constexpr uint32_t kCapabilities = kLongFlag | kConnectWithDb | kProtocol41 | kTransactions |
                                   kSecureConnection | kMultiStatements | kMultiResults | kPluginAuth |
                                   kPluginAuthLenencData;

constexpr std::size_t kScrambleSize = 20;
constexpr unsigned char kUtf8GeneralCi = 33;
constexpr uint16_t kStatusAutocommit = 2;

void put(std::string &to, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        to += char((value >> (8 * i)) & 0xff);
}

void putText(std::string &to, const std::string &text)
{
    to += text;
    to += '\0';
}

std::string makeScramble()
{
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> printable('!', '~');
    std::string scramble;
    for (std::size_t i = 0; i < kScrambleSize; ++i)
        scramble += char(printable(random));
    return scramble;
}

std::string greeting(unsigned connectionId, const std::string &scramble, const std::string &plugin)
{
    std::string payload;
    payload += char(10);   // protocol version
    putText(payload, "10.11.99-fake");
    put(payload, connectionId, 4);
    payload += scramble.substr(0, 8);
    payload += '\0';
    put(payload, kCapabilities & 0xffff, 2);
    payload += char(kUtf8GeneralCi);
    put(payload, kStatusAutocommit, 2);
    put(payload, kCapabilities >> 16, 2);
    payload += char(kScrambleSize + 1);
    payload.append(10, '\0');   // reserved, and no MariaDB extended capabilities
    putText(payload, scramble.substr(8));
    putText(payload, plugin);
    return payload;
}

std::string authSwitch(const std::string &scramble)
{
    std::string payload(1, char(0xfe));
    putText(payload, kClearText);
    putText(payload, scramble);
    return payload;
}

std::string accessDenied()
{
    std::string payload(1, char(0xff));
    put(payload, 1045, 2);
    payload += "#28000";
    payload += "Access denied";
    return payload;
}

// The authentication plugin a handshake response names; "" when it names none or is cut short.
std::string pluginOf(const std::string &response)
{
    std::size_t at = 32;   // capabilities, max packet size, character set, reserved
    if (response.size() < at)
        return {};
    uint32_t flags = 0;
    for (int i = 0; i < 4; ++i)
        flags |= uint32_t(static_cast<unsigned char>(response[std::size_t(i)])) << (8 * i);
    const auto skipText = [&] {
        const std::size_t end = response.find('\0', at);
        at = end == std::string::npos ? response.size() + 1 : end + 1;
    };
    skipText();   // user
    if (at >= response.size())
        return {};
    if (flags & (kPluginAuthLenencData | kSecureConnection)) {
        // Scramble answers are short: a one-byte length, which is also how a short
        // length-encoded integer reads.
        at += 1 + static_cast<unsigned char>(response[at]);
    } else {
        skipText();
    }
    if (flags & kConnectWithDb)
        skipText();
    if (!(flags & kPluginAuth) || at >= response.size())
        return {};
    return response.substr(at, response.find('\0', at) - at);
}

}   // namespace

struct FakeClearTextServer::Client {
    enum class Step { Response, SwitchAnswer, Done };

    int fd = -1;
    Step step = Step::Response;
    std::string scramble;
    std::string in;
    std::string out;
    bool ended = false;   // the answer is out and the stream ended

    // Writes out as far as the socket takes it; false when the client is gone.
    bool flush()
    {
        while (!out.empty()) {
            const ssize_t sent = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (sent < 0)
                return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
            out.erase(0, std::size_t(sent));
        }
        return true;
    }
};

FakeClearTextServer::FakeClearTextServer() : FakeClearTextServer(Options{})
{}

FakeClearTextServer::FakeClearTextServer(const Options &options) : options_(options)
{
    listener_ = loopback::listenOnFreePort(&port_);
    try {
        wakeup_ = loopback::makeWakeup();
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        close(listener_);
        if (wakeup_ >= 0)
            close(wakeup_);
        throw;
    }
}

FakeClearTextServer::~FakeClearTextServer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    loopback::wake(wakeup_);
    thread_.join();
    for (const std::unique_ptr<Client> &client : clients_)
        close(client->fd);
    close(listener_);
    close(wakeup_);
}

std::string FakeClearTextServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

int FakeClearTextServer::connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

void FakeClearTextServer::run()
{
    std::vector<pollfd> fds;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        // An answered client gets the end of the stream once the answer is out, and is let go
        // when it closes too; one that is gone is let go at once.
        for (auto it = clients_.begin(); it != clients_.end();) {
            Client &client = **it;
            if (client.fd >= 0 && !client.flush()) {
                close(client.fd);
                client.fd = -1;
            }
            if (client.fd >= 0 && client.step == Client::Step::Done && client.out.empty() && !client.ended) {
                shutdown(client.fd, SHUT_WR);
                client.ended = true;
            }
            if (client.fd < 0)
                it = clients_.erase(it);
            else
                ++it;
        }

        fds.assign({{wakeup_, POLLIN, 0}, {listener_, POLLIN, 0}});
        for (const std::unique_ptr<Client> &client : clients_)
            fds.push_back({client->fd, short(client->out.empty() ? POLLIN : POLLIN | POLLOUT), 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            loopback::drain(wakeup_);
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            if (fds[2 + i].revents & (POLLIN | POLLHUP | POLLERR))
                receive(*clients_[i]);
        }
        if (fds[1].revents)
            accept();
    }
}

void FakeClearTextServer::accept()
{
    for (int fd; (fd = loopback::acceptWaiting(listener_)) >= 0;) {
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->scramble = makeScramble();
        const std::string plugin = options_.switchToClearText ? kNative : options_.authPlugin;
        answer(*client, 0, greeting(++connectionId_, client->scramble, plugin));
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        clients_.push_back(std::move(client));
    }
}

void FakeClearTextServer::receive(Client &client)
{
    char buffer[4096];
    const ssize_t size = recv(client.fd, buffer, sizeof buffer, 0);
    if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (size <= 0) {
        close(client.fd);
        client.fd = -1;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        received_.append(buffer, std::size_t(size));
    }
    if (client.step == Client::Step::Done)
        return;
    client.in.append(buffer, std::size_t(size));
    // Whole packets: a 3-byte length, a sequence number, the payload.
    while (client.in.size() >= 4 && client.step != Client::Step::Done) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(client.in[i]); };
        const std::size_t length = byte(0) | byte(1) << 8 | byte(2) << 16;
        if (client.in.size() < 4 + length)
            return;
        const unsigned char sequence = byte(3);
        const std::string payload = client.in.substr(4, length);
        client.in.erase(0, 4 + length);
        if (client.step == Client::Step::Response && pluginOf(payload) != kClearText) {
            answer(client, static_cast<unsigned char>(sequence + 1), authSwitch(client.scramble));
            client.step = Client::Step::SwitchAnswer;
        } else {
            answer(client, static_cast<unsigned char>(sequence + 1), accessDenied());
            client.step = Client::Step::Done;
        }
    }
}

void FakeClearTextServer::answer(Client &client, unsigned char sequence, const std::string &payload)
{
    put(client.out, uint32_t(payload.size()), 3);
    client.out += char(sequence);
    client.out += payload;
}

}   // namespace mvtest
