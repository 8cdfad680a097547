#include "BareLookup.h"

#include <mysql.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The program's piece size (DbQuery::kBlobChunk), so both make as many calls.
constexpr std::size_t kChunk = 256 * 1024;
constexpr unsigned long kText = 256;

[[noreturn]] void fail(const char *what, const char *message)
{
    throw std::runtime_error(std::string(what) + ": " + message);
}

// The login methods the program allows on a connection it has not secured itself: those that
// prove the password without sending it.
const char *const kProvingLogins = "mysql_native_password,caching_sha2_password,client_ed25519";

struct Connection {
    MYSQL *mysql;
    Connection(const BareLookup::Server &server, BareLookup::Tls tls) : mysql(mysql_init(nullptr))
    {
        if (!mysql)
            fail("mysql_init", "out of memory");
        // The options the program sets.
        unsigned int protocol = MYSQL_PROTOCOL_TCP;
        unsigned int connectTimeout = 5;
        unsigned int ioTimeout = 30;
        unsigned int localInfile = 0;
        mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
        mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
        mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &ioTimeout);
        mysql_optionsv(mysql, MYSQL_OPT_WRITE_TIMEOUT, &ioTimeout);
        mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "cp1250");
        mysql_optionsv(mysql, MYSQL_OPT_LOCAL_INFILE, &localInfile);
        // TLS whenever the server offers it, plain TCP where it offers none; the certificate is
        // not checked.
        my_bool useTls = tls == BareLookup::Tls::Preferred;
        mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &useTls);
        mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, kProvingLogins);
        if (!mysql_real_connect(mysql, server.host.c_str(), server.user.c_str(), server.password.c_str(),
                                server.database.c_str(), server.port, nullptr, 0)) {
            const std::string message = mysql_error(mysql);
            mysql_close(mysql);
            fail("connect", message.c_str());
        }
    }
    ~Connection() { mysql_close(mysql); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
};

struct Statement {
    MYSQL_STMT *stmt;
    MYSQL_BIND param{};
    unsigned long paramLength = 0;

    // Prepared and run with one bound text value in one flight: the value is bound before the
    // server has seen the statement, so how many there are is announced first.
    Statement(MYSQL *mysql, const char *sql, const std::string &value) : stmt(mysql_stmt_init(mysql))
    {
        if (!stmt)
            fail("mysql_stmt_init", mysql_error(mysql));
        unsigned int paramCount = 1;
        paramLength = value.size();
        param.buffer_type = MYSQL_TYPE_STRING;
        param.buffer = const_cast<char *>(value.data());
        param.buffer_length = paramLength;
        param.length = &paramLength;
        if (mysql_stmt_attr_set(stmt, STMT_ATTR_PREBIND_PARAMS, &paramCount) ||
            mysql_stmt_bind_param(stmt, &param) || mariadb_stmt_execute_direct(stmt, sql, std::strlen(sql))) {
            const std::string message = mysql_stmt_error(stmt);
            mysql_stmt_close(stmt);
            fail("execute", message.c_str());
        }
    }
    ~Statement() { mysql_stmt_close(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    [[noreturn]] void error(const char *what) { fail(what, mysql_stmt_error(stmt)); }

    // The first row, taken whole; false when there is none.
    bool firstRow(MYSQL_BIND *binds)
    {
        if (mysql_stmt_bind_result(stmt, binds) || mysql_stmt_store_result(stmt))
            error("store");
        const int rc = mysql_stmt_fetch(stmt);
        if (rc == 1)
            error("fetch");
        return rc == 0 || rc == MYSQL_DATA_TRUNCATED;
    }
};

struct TextColumn {
    std::array<char, kText> text{};
    unsigned long length = 0;
    my_bool isNull = 0;
    my_bool truncated = 0;

    void bind(MYSQL_BIND &b)
    {
        b = MYSQL_BIND{};
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = text.data();
        b.buffer_length = kText;
        b.length = &length;
        b.is_null = &isNull;
        b.error = &truncated;
    }
    std::string value() const
    {
        return isNull ? std::string() : std::string(text.data(), std::min(length, kText));
    }
};

// Streams the current row's column 0 into path through a temporary file renamed into place.
std::size_t writeBlob(MYSQL_STMT *stmt, unsigned long length, const std::string &path)
{
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        fail("mkstemp", std::strerror(errno));
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::vector<char> chunk(std::min<std::size_t>(kChunk, length));
    for (unsigned long offset = 0; offset < length;) {
        const unsigned long size = std::min<unsigned long>(chunk.size(), length - offset);
        unsigned long got = 0;
        MYSQL_BIND bind{};
        bind.buffer_type = MYSQL_TYPE_BLOB;
        bind.buffer = chunk.data();
        bind.buffer_length = size;
        bind.length = &got;
        if (mysql_stmt_fetch_column(stmt, &bind, 0, offset)) {
            close(fd);
            unlink(temp.c_str());
            fail("fetch_column", mysql_stmt_error(stmt));
        }
        for (const char *data = chunk.data(), *end = data + size; data < end;) {
            const ssize_t n = write(fd, data, std::size_t(end - data));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                close(fd);
                unlink(temp.c_str());
                fail("write", std::strerror(errno));
            }
            data += n;
        }
        offset += size;
    }
    if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        fail("rename", std::strerror(errno));
    }
    return length;
}

}   // namespace

std::size_t BareLookup::invoice(const std::string &ico, const std::string &number,
                                const std::string &path) const
{
    // The directory's row for the company.
    BareLookup::Server company;
    {
        Connection directory(directory_, tls_);
        Statement row(directory.mysql,
                      "select host, port, `database`, user_android, pass_android from firmy where ico = ?",
                      ico);
        std::array<TextColumn, 5> columns;
        std::array<MYSQL_BIND, 5> binds{};
        for (std::size_t i = 0; i < columns.size(); ++i)
            columns[i].bind(binds[i]);
        if (!row.firstRow(binds.data()))
            fail("firmy", "no such company");
        company.host = columns[0].value();
        company.port = unsigned(std::strtoul(columns[1].value().c_str(), nullptr, 10));
        company.database = columns[2].value();
        company.user = columns[3].value();
        company.password = columns[4].value();
    }

    // The document's content in one statement.
    Connection connection(company, tls_);
    Statement document(connection.mysql,
                       "select obsah from doklady where typ = 6 and cislodokladu = ? limit 1", number);
    // Bound with no buffer: the fetch only tells the length; the bytes stay in the client's row.
    unsigned long length = 0;
    my_bool isNull = 0;
    MYSQL_BIND bind{};
    bind.buffer_type = MYSQL_TYPE_BLOB;
    bind.length = &length;
    bind.is_null = &isNull;
    if (mysql_stmt_bind_result(document.stmt, &bind))
        document.error("bind");
    const int rc = mysql_stmt_fetch(document.stmt);
    if (rc == MYSQL_NO_DATA)
        fail("doklady", "no such invoice");
    if (rc != 0 && rc != MYSQL_DATA_TRUNCATED)
        document.error("fetch");
    // As the program: the old file goes once the document is found; NULL writes nothing, an empty
    // value an empty file.
    unlink(path.c_str());
    return isNull ? 0 : writeBlob(document.stmt, length, path);
}
