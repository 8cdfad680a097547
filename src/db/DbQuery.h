#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>

class DbConnection;

// A statement on a DbConnection, read as rows of texts and blobs.
//
// The statement text is given while the query is closed and stays ASCII; every value goes in
// through setParams() as a bound text parameter, never into the text. open() connects the
// connection when it is disconnected, runs the statement and makes the first row current.
//
// A result that holds a binary blob column is read from the server row by row, and a blob is
// handed out in chunks by streamBlob(); until such a query is closed, the connection serves no
// other statement. Any other result is taken whole when opened, so it blocks nothing.
//
// NULL reads as empty text (isNull() tells them apart). Errors are AppError carrying the
// client's message. A query must not outlive its connection's use; the connection's
// disconnect() closes it.
class DbQuery {
public:
    // Largest piece of a blob handed to a sink at once.
    static constexpr std::size_t kBlobChunk = 256 * 1024;
    // Receives a blob piece by piece, in order; may throw to abort the transfer.
    using BlobSink = std::function<void(const char *data, std::size_t size)>;

    explicit DbQuery(DbConnection &connection);
    ~DbQuery();
    DbQuery(const DbQuery &) = delete;
    DbQuery &operator=(const DbQuery &) = delete;

    // Only while closed (AppError otherwise). setSQL() keeps the parameters.
    void setSQL(const QString &sql);
    void setParams(const QStringList &params);
    const QString &sql() const { return sql_; }
    // Only while closed: every result is then read from the server row by row, as a blob
    // result is, and not taken whole when the query opens. Reading overlaps the server's
    // sending and the client never holds the whole result; until the query is closed, the
    // connection serves no other statement.
    void setRowByRow(bool rowByRow);

    // Does nothing when already open. On an error the query stays closed.
    void open();
    // Frees the statement and its unread rows. Does nothing when closed.
    void close();
    bool isOpen() const;

    // No rows at all (a closed query is empty too).
    bool isEmpty() const;
    // No current row: an empty result, or next() went past the last row.
    bool eof() const;
    // Makes the following row current; false when there is none.
    bool next();

    int fieldCount() const;
    // Column names compare as the server does, without regard to case; AppError when absent.
    int fieldIndex(const char *name) const;

    // Reading needs a current row (AppError otherwise).
    bool isNull(int column) const;
    bool isNull(const char *name) const { return isNull(fieldIndex(name)); }
    QString asText(int column) const;
    QString asText(const char *name) const { return asText(fieldIndex(name)); }
    // Hands the column's bytes to the sink in chunks of at most kBlobChunk; NULL and empty
    // values make no call.
    void streamBlob(int column, const BlobSink &sink) const;
    void streamBlob(const char *name, const BlobSink &sink) const { streamBlob(fieldIndex(name), sink); }

private:
    friend class DbConnection;
    struct State;
    void requireClosed() const;
    const State &current(int column) const;

    DbConnection *connection_;
    QString sql_;
    QStringList params_;
    bool rowByRow_ = false;
    std::unique_ptr<State> state_;
};
