/*
 * Runs one statement through the client library's prepared-statement calls and exposes its rows.
 * open() fills a local State with the statement handle, parameter buffers and column buffers,
 * fetches the first row, and only then stores it in state_, whose presence is what "open" means.
 * Each fetch overwrites the same column buffers, so a row's values must be read before next(). The
 * readers go through current(), which checks row and index first; long texts and blobs are fetched
 * from the current row on demand.
 */
#include "DbQuery.h"

#include "ClientText.h"
#include "DbConnection.h"
#include "core/AppError.h"
#include "core/Cp1250.h"

#include "ClientLibrary.h"

#include <errmsg.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Most texts fit here; longer ones are fetched whole when read.
constexpr unsigned long kInlineText = 256;

// The library writes into these members at each fetch. The length is that of the whole value, even
// when only its first 256 bytes fit into the buffer.
struct Column {
    QByteArray name;
    std::array<char, kInlineText> text{};
    unsigned long length = 0;
    my_bool isNull = 0;
    my_bool truncated = 0;
};

// TEXT columns report the same blob types; character set 63, MySQL's binary one, tells real blobs
// from them.
bool isBinaryBlob(const MYSQL_FIELD &field)
{
    switch (field.type) {
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: return field.charsetnr == 63;
    default: return false;
    }
}

// The message is converted before throwing, because unwinding out of open() closes the statement
// it is read from.
[[noreturn]] void fail(MYSQL_STMT *stmt)
{
    // A connection lost while fetching rows is reported on the connection, not the statement.
    if (clientLibrary().mysql_stmt_errno(stmt) == 0 && stmt->mysql &&
        clientLibrary().mysql_errno(stmt->mysql) != 0)
        throw AppError(clientText(clientLibrary().mysql_error(stmt->mysql)));
    const QString message = clientText(clientLibrary().mysql_stmt_error(stmt));
    throw AppError(message.isEmpty() ? QStringLiteral("Unknown database client error") : message);
}

}   // namespace

// The binds hold addresses inside the other vectors, so a State is never copied and those vectors
// keep their size once bound. The destructor's body runs before the members go, so the statement
// closes while its buffers still exist.
struct DbQuery::State {
    MYSQL_STMT *stmt = nullptr;
    std::vector<QByteArray> paramBytes;
    std::vector<unsigned long> paramLengths;
    std::vector<MYSQL_BIND> paramBinds;
    std::vector<Column> columns;
    std::vector<MYSQL_BIND> resultBinds;
    bool hasRow = false;
    bool empty = true;

    State() = default;
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    ~State()
    {
        // Reads any unread rows unless the connection was closed first (then it only frees).
        if (stmt)
            clientLibrary().mysql_stmt_close(stmt);
    }

    bool fetch()
    {
        const int rc = clientLibrary().mysql_stmt_fetch(stmt);
        // Truncation is expected here: it only means that some value exceeds its inline buffer,
        // and the readers fetch such a value again by its length.
        if (rc == 0 || rc == MYSQL_DATA_TRUNCATED)
            return true;
        if (rc == MYSQL_NO_DATA)
            return false;
        fail(stmt);
    }
};

DbQuery::DbQuery(DbConnection &connection) : connection_(&connection)
{
    connection.attach(this);
}

DbQuery::~DbQuery()
{
    close();
    // The connection keeps plain pointers to its queries, so this one must be withdrawn before the
    // object is gone.
    if (connection_)
        connection_->detach(this);
}

void DbQuery::requireClosed() const
{
    if (state_)
        throw AppError(QStringLiteral("Cannot change the statement of an open query"));
}

void DbQuery::setSQL(const QString &sql)
{
    requireClosed();
    sql_ = sql;
}

void DbQuery::setParams(const QStringList &params)
{
    requireClosed();
    params_ = params;
}

void DbQuery::setRowByRow(bool rowByRow)
{
    requireClosed();
    rowByRow_ = rowByRow;
}

bool DbQuery::isOpen() const
{
    return state_ != nullptr;
}

// A throw at any step destroys the local State, which closes the statement and leaves state_ null.
// The connection, if it was opened here, is not closed again.
void DbQuery::open()
{
    if (state_)
        return;
    if (!connection_)
        throw AppError(QStringLiteral("The query has no database connection"));
    if (sql_.trimmed().isEmpty())
        throw AppError(QStringLiteral("The query has no statement"));
    connection_->connect();

    auto st = std::make_unique<State>();
    st->stmt = clientLibrary().mysql_stmt_init(connection_->handle());
    if (!st->stmt)
        throw AppError(clientText(clientLibrary().mysql_error(connection_->handle())));

    // Prepared and run in one flight: the statement's parameters are bound before the server
    // has seen it, so their number is announced first.
    const unsigned int paramCount = unsigned(params_.size());
    if (clientLibrary().mysql_stmt_attr_set(st->stmt, STMT_ATTR_PREBIND_PARAMS, &paramCount))
        fail(st->stmt);
    if (paramCount > 0) {
        st->paramBytes.reserve(paramCount);
        // Sized before the loop because each bind keeps the address of its element; growing the
        // vector later would leave those addresses dangling.
        st->paramLengths.resize(paramCount);
        st->paramBinds.resize(paramCount);
        for (unsigned int i = 0; i < paramCount; ++i) {
            st->paramBytes.push_back(Cp1250::encode(params_[qsizetype(i)]));
            st->paramLengths[i] = static_cast<unsigned long>(st->paramBytes[i].size());
            MYSQL_BIND &bind = st->paramBinds[i];
            bind = MYSQL_BIND{};
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = st->paramBytes[i].data();
            bind.buffer_length = st->paramLengths[i];
            bind.length = &st->paramLengths[i];
        }
        if (clientLibrary().mysql_stmt_bind_param(st->stmt, st->paramBinds.data()))
            fail(st->stmt);
    }

    const QByteArray text = Cp1250::encode(sql_);
    const bool failed =
        clientLibrary().mariadb_stmt_execute_direct(st->stmt, text.constData(), std::size_t(text.size()));
    if (failed && clientLibrary().mysql_stmt_errno(st->stmt) == CR_INVALID_PARAMETER_NO)
        throw AppError(QStringLiteral("The statement takes another number of parameters than the %1 given")
                           .arg(paramCount));
    if (failed)
        fail(st->stmt);

    bool streamed = rowByRow_;
    // A statement without a result set has no metadata: the query then opens with no columns,
    // empty and at its end.
    if (MYSQL_RES *meta = clientLibrary().mysql_stmt_result_metadata(st->stmt)) {
        const unsigned int count = clientLibrary().mysql_num_fields(meta);
        const MYSQL_FIELD *fields = clientLibrary().mysql_fetch_fields(meta);
        st->columns.resize(count);
        st->resultBinds.resize(count);
        for (unsigned int i = 0; i < count; ++i) {
            Column &column = st->columns[i];
            // Copied, since the metadata that owns the name is freed below.
            column.name = QByteArray(fields[i].name, fields[i].name_length);
            streamed = streamed || isBinaryBlob(fields[i]);
            MYSQL_BIND &bind = st->resultBinds[i];
            bind = MYSQL_BIND{};
            // Asking for strings makes the library convert numbers and dates to text, so one kind
            // of buffer serves every column.
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = column.text.data();
            bind.buffer_length = kInlineText;
            bind.length = &column.length;
            bind.is_null = &column.isNull;
            bind.error = &column.truncated;
        }
        clientLibrary().mysql_free_result(meta);
        if (count > 0 && clientLibrary().mysql_stmt_bind_result(st->stmt, st->resultBinds.data()))
            fail(st->stmt);
        // Blobs stay on the server side of the connection until read; everything else is
        // taken now so that the connection is free for the next statement.
        if (!streamed && clientLibrary().mysql_stmt_store_result(st->stmt))
            fail(st->stmt);
        st->hasRow = st->fetch();
        st->empty = !st->hasRow;
    }
    // Only the pointer moves; the State stays where it is, so the bound addresses remain valid.
    state_ = std::move(st);
}

void DbQuery::close()
{
    state_.reset();
}

// Decided once by open(). With a single row, next() makes eof() true while this stays false.
bool DbQuery::isEmpty() const
{
    return !state_ || state_->empty;
}

bool DbQuery::eof() const
{
    return !state_ || !state_->hasRow;
}

bool DbQuery::next()
{
    if (!state_ || !state_->hasRow)
        return false;
    state_->hasRow = state_->fetch();
    return state_->hasRow;
}

int DbQuery::fieldCount() const
{
    return state_ ? int(state_->columns.size()) : 0;
}

// Takes the first match, so of two result columns with the same name the second is reachable only
// by index.
int DbQuery::fieldIndex(const char *name) const
{
    if (state_) {
        for (std::size_t i = 0; i < state_->columns.size(); ++i)
            if (state_->columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
    }
    throw AppError(QStringLiteral("Field '%1' not found").arg(QString::fromUtf8(name)));
}

const DbQuery::State &DbQuery::current(int column) const
{
    if (!state_ || !state_->hasRow)
        throw AppError(QStringLiteral("The query has no current row"));
    if (column < 0 || std::size_t(column) >= state_->columns.size())
        throw AppError(QStringLiteral("Field index %1 out of range").arg(column));
    return *state_;
}

bool DbQuery::isNull(int column) const
{
    return current(column).columns[std::size_t(column)].isNull;
}

QString DbQuery::asText(int column) const
{
    const State &st = current(column);
    const Column &c = st.columns[std::size_t(column)];
    if (c.isNull)
        return {};
    // A text of exactly 256 bytes is complete in the buffer; one of 257 takes the second fetch
    // below, into a buffer of its full length.
    if (c.length <= kInlineText)
        return Cp1250::decode(c.text.data(), qsizetype(c.length));

    QByteArray whole(qsizetype(c.length), Qt::Uninitialized);
    unsigned long length = 0;
    MYSQL_BIND bind{};
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = whole.data();
    bind.buffer_length = c.length;
    bind.length = &length;
    if (clientLibrary().mysql_stmt_fetch_column(st.stmt, &bind, unsigned(column), 0))
        fail(st.stmt);
    return Cp1250::decode(whole);
}

void DbQuery::streamBlob(int column, const BlobSink &sink) const
{
    const State &st = current(column);
    const Column &c = st.columns[std::size_t(column)];
    if (c.isNull || c.length == 0)
        return;

    std::vector<char> chunk(std::min<std::size_t>(kBlobChunk, c.length));
    // A blob of 600000 bytes goes out as 262144, 262144 and 75712 bytes, at offsets 0, 262144 and
    // 524288.
    for (unsigned long offset = 0; offset < c.length;) {
        const unsigned long size = std::min<unsigned long>(chunk.size(), c.length - offset);
        unsigned long length = 0;
        MYSQL_BIND bind{};
        bind.buffer_type = MYSQL_TYPE_BLOB;
        bind.buffer = chunk.data();
        bind.buffer_length = size;
        bind.length = &length;
        if (clientLibrary().mysql_stmt_fetch_column(st.stmt, &bind, unsigned(column), offset))
            fail(st.stmt);
        // The same buffer is refilled for the next piece, so a sink that keeps the data must copy
        // it. If the sink throws, the query stays open on this row.
        sink(chunk.data(), size);
        offset += size;
    }
}
