#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <vector>

// The partner list as fetched: for each row its company number and its display text, plus the
// display text upper-cased once for the filter.
//
// A list may hold a company's whole address book, so the texts lie end to end in three UTF-8
// buffers with one end offset per row, instead of three string objects per row: about a third of
// the memory, and the filter scans one contiguous buffer. UTF-8 keeps every character (the
// connection's cp1250 would not), and a search for a valid UTF-8 phrase can only match at
// character boundaries. A text and its upper case are encoded in one pass.
class PartnerRows {
public:
    // What a list's buffers hold: a list fetched again is sized for the last one before it grows.
    struct Room {
        qsizetype icoBytes = 0;
        qsizetype nazevBytes = 0;
        qsizetype upperBytes = 0;
        std::size_t rows = 0;
    };

    // A NULL display text is passed as the empty text.
    void append(QStringView ico, QStringView nazev);
    // Gives back what the buffers grew beyond their contents by more than an eighth; call after
    // the last append(). A list fetched again into the room reserved for the last one does not
    // copy on growing.
    void squeeze();
    void clear() { *this = PartnerRows(); }
    // The room of this list's contents; reserve() makes room for at least that much.
    Room room() const;
    void reserve(const Room &room);

    int size() const { return int(nazevEnd_.size()); }
    bool empty() const { return nazevEnd_.empty(); }

    QString ico(int row) const { return slice(icos_, icoEnd_, row); }
    QString nazev(int row) const { return slice(nazevs_, nazevEnd_, row); }

    // The upper-cased display texts (PartnerFilter::upper), end to end, and where each ends.
    const QByteArray &upperBuffer() const { return uppers_; }
    const std::vector<quint32> &upperEnds() const { return upperEnd_; }

    // Whether the row holds exactly this company number and display text.
    bool holds(int row, const QByteArray &icoUtf8, const QByteArray &nazevUtf8) const;

    // Bytes held for the rows, buffers and offsets.
    std::size_t memoryBytes() const;

    // A text in UTF-8 as the buffers hold it, upper-cased by the filter's rule when asked; the
    // same bytes as QString::toUtf8() of that text.
    static QByteArray utf8(QStringView text, bool upperCase);

private:
    // Makes room for size more bytes at the end; the bytes past end go again in close().
    static char *room(QByteArray &buffer, qsizetype size);
    static void close(QByteArray &buffer, std::vector<quint32> &ends, const char *end);
    static QString slice(const QByteArray &buffer, const std::vector<quint32> &ends, int row);
    static QByteArrayView view(const QByteArray &buffer, const std::vector<quint32> &ends, int row);

    QByteArray icos_;
    QByteArray nazevs_;
    QByteArray uppers_;
    std::vector<quint32> icoEnd_;
    std::vector<quint32> nazevEnd_;
    std::vector<quint32> upperEnd_;
};
