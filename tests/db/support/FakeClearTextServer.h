#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace mvtest {

// A server that speaks just the first steps of the MySQL protocol, to see what a client sends
// when a server asks for its password in clear text. It listens on 127.0.0.1 on a port of its
// own; on every connection it:
//  1. greets with a protocol 10 handshake: version "10.11.99-fake", a 20-byte scramble, the
//     capabilities PROTOCOL_41, SECURE_CONNECTION, PLUGIN_AUTH and CONNECT_WITH_DB among others,
//     and SSL only when given a certificate (Options::tls); the greeting names
//     Options::authPlugin;
//  2. reads the client's handshake response; when TLS is offered and the client answers with an
//     SSL request instead, it goes through the TLS handshake and reads the response over TLS,
//     and everything after it too;
//  3. when that response names any authentication plugin but mysql_clear_password, asks the
//     client to switch to mysql_clear_password (an auth switch request) and reads the answer;
//  4. answers with the error 1045 "Access denied", ends its side of the connection (over TLS
//     with a close notification first) and closes it when the client has closed its own.
// Whatever the clients send is kept, in the order it came, decrypted where it came over TLS
// (received()).
//
// It runs its own thread from the constructor on; the destructor stops it and closes every
// connection. The calls below may come from any thread. Setup failures throw std::runtime_error.
class FakeClearTextServer {
public:
    struct Options {
        // The plugin named in the greeting.
        std::string authPlugin = "mysql_clear_password";
        // Greet with mysql_native_password instead, so that clear text is asked for only in the
        // auth switch request, once the client has answered the greeting.
        bool switchToClearText = false;
        // A PEM certificate and its key: with them TLS is offered, without them (the default)
        // the server speaks plain TCP only.
        struct Tls {
            std::filesystem::path certificate;
            std::filesystem::path key;
        } tls = {};
    };

    FakeClearTextServer();
    explicit FakeClearTextServer(const Options &options);
    ~FakeClearTextServer();
    FakeClearTextServer(const FakeClearTextServer &) = delete;
    FakeClearTextServer &operator=(const FakeClearTextServer &) = delete;

    int port() const { return port_; }
    // Every byte read from every client, packet headers included, in the order read; what came
    // over TLS as it was before encryption.
    std::string received() const;
    // How many connections were accepted.
    int connections() const;
    // How many of them finished a TLS handshake.
    int encryptedConnections() const;

private:
    struct Client;

    void run();
    void accept();
    void receive(Client &client);
    void take(Client &client, const std::string &bytes);
    void startTls(Client &client);
    void answer(Client &client, unsigned char sequence, const std::string &payload);

    const Options options_;
    ssl_ctx_st *tlsContext_ = nullptr;   // with Options::tls only
    int port_ = 0;
    int listener_ = -1;
    int wakeup_ = -1;
    std::vector<std::unique_ptr<Client>> clients_;   // the server's thread only
    unsigned connectionId_ = 0;

    mutable std::mutex mutex_;
    std::string received_;
    int connections_ = 0;
    int encryptedConnections_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}   // namespace mvtest
