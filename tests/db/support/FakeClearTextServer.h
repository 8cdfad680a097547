#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mvtest {

// A server that speaks just the first steps of the MySQL protocol, to see what a client sends
// when a server asks for its password in clear text. It listens on 127.0.0.1 on a port of its
// own; on every connection it:
//  1. greets with a protocol 10 handshake: version "10.11.99-fake", a 20-byte scramble, the
//     capabilities PROTOCOL_41, SECURE_CONNECTION, PLUGIN_AUTH and CONNECT_WITH_DB among others,
//     never SSL, so the client cannot turn to TLS; the greeting names Options::authPlugin;
//  2. reads the client's handshake response;
//  3. when that response names any authentication plugin but mysql_clear_password, asks the
//     client to switch to mysql_clear_password (an auth switch request) and reads the answer;
//  4. answers with the error 1045 "Access denied", ends its side of the connection and closes
//     it when the client has closed its own.
// Whatever the clients send is kept, in the order it came (received()).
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
    };

    FakeClearTextServer();
    explicit FakeClearTextServer(const Options &options);
    ~FakeClearTextServer();
    FakeClearTextServer(const FakeClearTextServer &) = delete;
    FakeClearTextServer &operator=(const FakeClearTextServer &) = delete;

    int port() const { return port_; }
    // Every byte read from every client, packet headers included, in the order read.
    std::string received() const;
    // How many connections were accepted.
    int connections() const;

private:
    struct Client;

    void run();
    void accept();
    void receive(Client &client);
    void answer(Client &client, unsigned char sequence, const std::string &payload);

    const Options options_;
    int port_ = 0;
    int listener_ = -1;
    int wakeup_ = -1;
    std::vector<std::unique_ptr<Client>> clients_;   // the server's thread only
    unsigned connectionId_ = 0;

    mutable std::mutex mutex_;
    std::string received_;
    int connections_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}   // namespace mvtest
