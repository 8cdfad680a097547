#pragma once

#include <QString>
#include <functional>

// The general settings accessor (the main form's FormStorage1). Each call reads or writes one key
// of the settings file in the selected section; the empty section selects the default one.
// Callers set IniSection, read, and set it back to empty, with no event processing in between.
class FormStorage {
public:
    // pathProvider is asked at every access, so the file follows the running executable.
    FormStorage(std::function<QString()> pathProvider, QString defaultSection);

    void setIniSection(const QString &section) { section_ = section; }
    const QString &IniSection() const { return section_; }

    // Default when the key is missing; a key present with an empty value gives the empty text.
    QString ReadString(const QString &ident, const QString &defaultValue) const;
    // Decimal, or hexadecimal after a leading "0x" or "0X" (the rule in IniInteger.h); missing,
    // empty or no integer gives the default.
    int ReadInteger(const QString &ident, int defaultValue) const;
    // Decimal text; the file holds it when the call returns. Throws AppError when refused.
    void WriteInteger(const QString &ident, int value);

    QString filePath() const { return pathProvider_(); }

private:
    QString currentSection() const { return section_.isEmpty() ? defaultSection_ : section_; }

    std::function<QString()> pathProvider_;
    QString defaultSection_;
    QString section_;
};
