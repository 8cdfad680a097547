/*
 * Fetches one invoice's PDF over two MariaDB connections in turn. The directory database gives the
 * company's host, port, database and logon; the database found that way gives the document, which
 * goes to a file. Whatever ends the lookup early becomes its return value as text, and the owning
 * pointers free results and connections on the way out.
 */
#include "BareLookup.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mysql.h>

namespace {

// mysql_close also frees the handle that mysql_init allocated, so this one deleter serves both a
// connected handle and one whose connect failed.
struct Closer {
    void operator()(MYSQL *m) const { mysql_close(m); }
};
using Connection = std::unique_ptr<MYSQL, Closer>;

struct ResultFree {
    void operator()(MYSQL_RES *r) const { mysql_free_result(r); }
};
using Result = std::unique_ptr<MYSQL_RES, ResultFree>;

Connection connect(const std::string &host, unsigned port, const std::string &user, const std::string &password,
                   const std::string &database, std::string &error)
{
    Connection m(mysql_init(nullptr));
    // Forces TCP even for the host name localhost, which the client library would otherwise reach
    // through a Unix socket. Options count only if set before mysql_real_connect.
    unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(m.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(m.get(), MYSQL_SET_CHARSET_NAME, "cp1250");
    if (!mysql_real_connect(m.get(), host.c_str(), user.c_str(), password.c_str(), database.c_str(), port, nullptr, 0)) {
        // The text lives in the handle, so it is copied out before the return closes it.
        error = mysql_error(m.get());
        return nullptr;
    }
    return m;
}

} // namespace

std::string bareInvoiceLookup(const DirectoryLogon &logon, const std::string &company, const std::string &invoice,
                              const std::string &file)
{
    std::string error;
    std::string host, port, database, user, password;
    {
        // The block ends the directory connection before the company's is opened. The fields are
        // copied into strings because the row's pointers die with the result.
        Connection directory = connect(logon.host, logon.port, logon.user, logon.password, logon.database, error);
        if (!directory)
            return "directory: " + error;
        const std::string sql = "select host, port, `database`, user_android, pass_android from firmy where ico = '" + company + "'";
        if (mysql_real_query(directory.get(), sql.data(), sql.size()) != 0)
            return mysql_error(directory.get());
        Result rows(mysql_store_result(directory.get()));
        MYSQL_ROW row = rows ? mysql_fetch_row(rows.get()) : nullptr;
        if (!row)
            return "company not in the directory";
        // An SQL NULL arrives as a null pointer, which std::string must not be built from; it
        // becomes an empty string.
        host = row[0] ? row[0] : "";
        port = row[1] ? row[1] : "";
        database = row[2] ? row[2] : "";
        user = row[3] ? row[3] : "";
        password = row[4] ? row[4] : "";
    }
    Connection companyDb = connect(host, static_cast<unsigned>(std::atoi(port.c_str())), user, password, database, error);
    if (!companyDb)
        return "company: " + error;
    const std::string sql = "select obsah from doklady where typ = 6 and cislodokladu = '" + invoice + "'";
    if (mysql_real_query(companyDb.get(), sql.data(), sql.size()) != 0)
        return mysql_error(companyDb.get());
    // Streams the rows instead of buffering the whole result first. Declared after companyDb, so
    // it is freed before the connection closes.
    Result rows(mysql_use_result(companyDb.get()));
    MYSQL_ROW row = rows ? mysql_fetch_row(rows.get()) : nullptr;
    if (!row || !row[0])
        return "invoice not found";
    // A PDF may contain zero bytes, so its size comes from the library and not from strlen. The
    // lengths belong to the current row and are read before the next fetch.
    const unsigned long length = mysql_fetch_lengths(rows.get())[0];
    std::FILE *out = std::fopen(file.c_str(), "wb");
    if (!out)
        return "cannot write " + file;
    const bool written = std::fwrite(row[0], 1, length, out) == length;
    std::fclose(out);
    while (mysql_fetch_row(rows.get())) {
    }
    return written ? std::string() : "cannot write " + file;
}
