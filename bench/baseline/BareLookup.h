#pragma once

#include <cstddef>
#include <string>

struct st_mysql;

// The invoice lookup written with MariaDB Connector/C alone: the yardstick for the program's.
// The same two connections (directory, then the company its `firmy` row names) with the same
// options, TLS included, the same two statements (the directory's row, then the document's
// `obsah`), each prepared and run in one flight with a bound value, and the same file write: the
// old file deleted, `obsah` fetched in pieces into a temporary file beside the target, renamed
// into place. No settings file, no Qt, no text conversion (the values are ASCII digits).
class BareLookup {
public:
    // How both connections are protected, as the program's SslMode DISABLED and PREFERRED (its
    // default): plain TCP, or TLS whenever the server offers it without checking its certificate.
    enum class Tls { Off, Preferred };

    struct Server {
        std::string host;
        unsigned port = 0;
        std::string user;
        std::string password;
        std::string database;
    };

    explicit BareLookup(Server directory, Tls tls = Tls::Preferred) :
        directory_(std::move(directory)), tls_(tls)
    {}

    // Writes the invoice's PDF to path and returns its size. Throws std::runtime_error when a
    // step fails or there is no such company or invoice.
    std::size_t invoice(const std::string &ico, const std::string &number, const std::string &path) const;

private:
    Server directory_;
    Tls tls_;
};
