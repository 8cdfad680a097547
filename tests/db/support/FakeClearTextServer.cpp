#include "FakeClearTextServer.h"

#include "LoopbackSocket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <utility>

namespace mvtest {
namespace {

constexpr const char *kClearText = "mysql_clear_password";
constexpr const char *kNative = "mysql_native_password";

// Capability flags of the protocol.
constexpr uint32_t kLongFlag = 1u << 2;
constexpr uint32_t kConnectWithDb = 1u << 3;
constexpr uint32_t kProtocol41 = 1u << 9;
constexpr uint32_t kSsl = 1u << 11;
constexpr uint32_t kTransactions = 1u << 13;
constexpr uint32_t kSecureConnection = 1u << 15;
constexpr uint32_t kMultiStatements = 1u << 16;
constexpr uint32_t kMultiResults = 1u << 17;
constexpr uint32_t kPluginAuth = 1u << 19;
constexpr uint32_t kPluginAuthLenencData = 1u << 21;
constexpr uint32_t kCapabilities = kLongFlag | kConnectWithDb | kProtocol41 | kTransactions |
                                   kSecureConnection | kMultiStatements | kMultiResults | kPluginAuth |
                                   kPluginAuthLenencData;

// An SSL request is a handshake response cut short after its fixed part: capabilities with SSL,
// maximum packet size, character set and reserved bytes, no user.
constexpr std::size_t kSslRequestSize = 32;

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

std::string greeting(unsigned connectionId, const std::string &scramble, const std::string &plugin,
                     uint32_t capabilities)
{
    std::string payload;
    payload += char(10);   // protocol version
    putText(payload, "10.11.99-fake");
    put(payload, connectionId, 4);
    payload += scramble.substr(0, 8);
    payload += '\0';
    put(payload, capabilities & 0xffff, 2);
    payload += char(kUtf8GeneralCi);
    put(payload, kStatusAutocommit, 2);
    put(payload, capabilities >> 16, 2);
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

uint32_t flagsOf(const std::string &response)
{
    uint32_t flags = 0;
    for (std::size_t i = 0; i < 4 && i < response.size(); ++i)
        flags |= uint32_t(static_cast<unsigned char>(response[i])) << (8 * i);
    return flags;
}

bool isSslRequest(const std::string &response)
{
    return response.size() == kSslRequestSize && (flagsOf(response) & kSsl);
}

// The authentication plugin a handshake response names; "" when it names none or is cut short.
std::string pluginOf(const std::string &response)
{
    std::size_t at = kSslRequestSize;   // capabilities, max packet size, character set, reserved
    if (response.size() < at)
        return {};
    const uint32_t flags = flagsOf(response);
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

std::string openSslErrors()
{
    std::string text;
    for (unsigned long code; (code = ERR_get_error()) != 0;) {
        char line[256];
        ERR_error_string_n(code, line, sizeof line);
        text += text.empty() ? "" : "; ";
        text += line;
    }
    return text.empty() ? "no details" : text;
}

SSL_CTX *makeTlsContext(const FakeClearTextServer::Options::Tls &tls)
{
    if (tls.certificate.empty() && tls.key.empty())
        return nullptr;
    if (tls.certificate.empty() || tls.key.empty())
        throw std::runtime_error("the fake server needs both a certificate and its key for TLS");
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    if (!context)
        throw std::runtime_error("SSL_CTX_new failed: " + openSslErrors());
    // The program under test may have started OpenSSL without its table of digests by name, and
    // then OpenSSL cannot tell how strong the signature of a certificate is and, at any security
    // level above 0, refuses ours as too weak. What a fake server accepts of its own certificate
    // is no concern of the tests.
    SSL_CTX_set_security_level(context, 0);
    if (SSL_CTX_use_certificate_chain_file(context, tls.certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, tls.key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        const std::string errors = openSslErrors();
        SSL_CTX_free(context);
        throw std::runtime_error("cannot use the certificate " + tls.certificate.string() + " with the key " +
                                 tls.key.string() + ": " + errors);
    }
    return context;
}

// The server side of one client's TLS session.
//
// It never touches the socket: the encrypted bytes read from the client go in with decrypt(),
// the encrypted bytes for the client come out of encrypted(), and the poll loop moves them as it
// moves plain bytes. So the loop stays non-blocking without a thread per connection, and OpenSSL
// works on memory buffers only: SSL_ERROR_WANT_READ means "wait for the next read", and
// SSL_ERROR_WANT_WRITE never comes, since a memory buffer takes every write. On the socket
// itself OpenSSL would also lose the start of the handshake that a client sends right behind
// its SSL request, often read together with it.
class TlsSession {
public:
    explicit TlsSession(SSL_CTX *context) : ssl_(SSL_new(context))
    {
        BIO *in = BIO_new(BIO_s_mem());
        BIO *out = BIO_new(BIO_s_mem());
        if (!ssl_ || !in || !out) {
            BIO_free(in);
            BIO_free(out);
            SSL_free(ssl_);
            throw std::runtime_error("cannot start a TLS session: " + openSslErrors());
        }
        out_ = out;
        SSL_set_bio(ssl_, in, out);   // the session owns both from here on
        SSL_set_accept_state(ssl_);
    }
    ~TlsSession() { SSL_free(ssl_); }
    TlsSession(const TlsSession &) = delete;
    TlsSession &operator=(const TlsSession &) = delete;

    // Takes bytes from the client and appends what they decrypt to *plain, taking the handshake
    // along as far as they allow. False once the session has failed, the handshake included.
    bool decrypt(const std::string &bytes, std::string *plain)
    {
        if (failed_)
            return false;
        if (!bytes.empty() && BIO_write(SSL_get_rbio(ssl_), bytes.data(), int(bytes.size())) <= 0)
            return fail();
        for (;;) {
            char buffer[4096];
            const int size = SSL_read(ssl_, buffer, sizeof buffer);
            if (size > 0) {
                plain->append(buffer, std::size_t(size));
                continue;
            }
            switch (SSL_get_error(ssl_, size)) {
            case SSL_ERROR_WANT_READ: return true;
            case SSL_ERROR_ZERO_RETURN: return true;   // the client ended TLS; TCP ends next
            default: return fail();
            }
        }
    }

    bool established() const { return SSL_is_init_finished(ssl_); }

    void encrypt(const std::string &plain)
    {
        if (!failed_ && SSL_write(ssl_, plain.data(), int(plain.size())) <= 0)
            fail();
    }

    // Ends the session with a close notification, to follow what was written so far.
    void close()
    {
        if (!failed_ && established())
            SSL_shutdown(ssl_);
    }

    // What is waiting to be sent to the client: handshake, records, alerts.
    std::string encrypted()
    {
        std::string bytes;
        char buffer[4096];
        for (int size; (size = BIO_read(out_, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, std::size_t(size));
        return bytes;
    }

private:
    bool fail()
    {
        failed_ = true;
        ERR_clear_error();
        return false;
    }

    SSL *ssl_;
    BIO *out_ = nullptr;
    bool failed_ = false;
};

}   // namespace

struct FakeClearTextServer::Client {
    enum class Step { Response, SwitchAnswer, Done };

    int fd = -1;
    Step step = Step::Response;
    std::string scramble;
    std::string in;   // plain bytes of packets not yet whole
    std::string out;   // bytes for the socket, encrypted where TLS is on
    std::unique_ptr<TlsSession> tls;   // from the SSL request on
    bool counted = false;   // the TLS handshake finished and was counted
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

FakeClearTextServer::FakeClearTextServer(const Options &options) :
    options_(options), tlsContext_(makeTlsContext(options.tls))
{
    try {
        listener_ = loopback::listenOnFreePort(&port_);
        wakeup_ = loopback::makeWakeup();
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        if (listener_ >= 0)
            close(listener_);
        if (wakeup_ >= 0)
            close(wakeup_);
        SSL_CTX_free(tlsContext_);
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
    clients_.clear();
    close(listener_);
    close(wakeup_);
    SSL_CTX_free(tlsContext_);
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

int FakeClearTextServer::encryptedConnections() const
{
    std::lock_guard lock(mutex_);
    return encryptedConnections_;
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
        const uint32_t capabilities = kCapabilities | (tlsContext_ ? kSsl : 0);
        answer(*client, 0, greeting(++connectionId_, client->scramble, plugin, capabilities));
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
    take(client, std::string(buffer, std::size_t(size)));
}

void FakeClearTextServer::take(Client &client, const std::string &bytes)
{
    std::string plain;
    bool broken = false;
    if (client.tls) {
        broken = !client.tls->decrypt(bytes, &plain);
        client.out += client.tls->encrypted();   // handshake, session tickets, alerts
    } else {
        plain = bytes;
    }
    {
        std::lock_guard lock(mutex_);
        received_ += plain;
        if (client.tls && client.tls->established() && !client.counted) {
            client.counted = true;
            ++encryptedConnections_;
        }
    }
    // A failed TLS session ends as an answered connection does, once its alert is out.
    if (broken)
        client.step = Client::Step::Done;
    if (client.step == Client::Step::Done)
        return;
    client.in += plain;
    // Whole packets: a 3-byte length, a sequence number, the payload.
    while (client.in.size() >= 4 && client.step != Client::Step::Done) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(client.in[i]); };
        const std::size_t length = byte(0) | byte(1) << 8 | byte(2) << 16;
        if (client.in.size() < 4 + length)
            return;
        const unsigned char sequence = byte(3);
        const std::string payload = client.in.substr(4, length);
        client.in.erase(0, 4 + length);
        if (client.step == Client::Step::Response && tlsContext_ && !client.tls && isSslRequest(payload)) {
            startTls(client);
            return;
        }
        if (client.step == Client::Step::Response && pluginOf(payload) != kClearText) {
            answer(client, static_cast<unsigned char>(sequence + 1), authSwitch(client.scramble));
            client.step = Client::Step::SwitchAnswer;
        } else {
            client.step = Client::Step::Done;
            answer(client, static_cast<unsigned char>(sequence + 1), accessDenied());
        }
    }
}

void FakeClearTextServer::startTls(Client &client)
{
    try {
        client.tls = std::make_unique<TlsSession>(tlsContext_);
    } catch (const std::runtime_error &) {
        client.step = Client::Step::Done;   // the client gets the end of the stream
        return;
    }
    // What came behind the SSL request is the start of the handshake.
    take(client, std::exchange(client.in, {}));
}

void FakeClearTextServer::answer(Client &client, unsigned char sequence, const std::string &payload)
{
    std::string packet;
    put(packet, uint32_t(payload.size()), 3);
    packet += char(sequence);
    packet += payload;
    if (!client.tls) {
        client.out += packet;
        return;
    }
    client.tls->encrypt(packet);
    if (client.step == Client::Step::Done)
        client.tls->close();
    client.out += client.tls->encrypted();
}

}   // namespace mvtest
