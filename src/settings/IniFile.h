#pragma once

#include "IniDocument.h"

#include <QString>
#include <optional>

// A settings file with the Windows private-profile conventions:
// - section and key names match regardless of letter case;
// - on reading, blanks around a value are dropped, one pair of enclosing double or single
//   quotes is removed, and at most 2047 characters are returned;
// - writing a key replaces it in place or appends it at the end of its section; a missing
//   section is appended at the end of the file; the first write creates the file;
// - erasing a section removes it with its keys; erasing a missing section is no error.
// Encoding: UTF-16LE when the file begins with its byte-order mark, else UTF-8 when the bytes
// are valid UTF-8, else windows-1250. A write keeps the file's encoding (a UTF-8 mark too) and
// its line ends, and leaves lines it does not change byte for byte; a new file is UTF-8 without
// a mark. The details of the format are in IniDocument.h.
// Every call opens the file, does its one read or write and closes it: nothing is cached and
// the file is never locked. A write goes to a temporary file in the same folder that is renamed
// over the old one, so the file is always whole. A refused write throws
// AppError("Unable to write to <full path>").
class IniFile {
public:
    explicit IniFile(QString path);

    const QString &path() const { return path_; }

    // The value of key in section, or nothing when the file, the section or the key is missing.
    std::optional<QString> read(const QString &section, const QString &key) const;
    // The whole file as it reads now, or nothing when it is missing or cannot be read.
    std::optional<IniDocument> document() const;
    void write(const QString &section, const QString &key, const QString &value);
    void eraseSection(const QString &section);

private:
    QString path_;
};
