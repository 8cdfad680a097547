#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// The text of a settings file as lines, with the private-profile rules for reading and editing.
// Pure: no files. Lines it does not change come out of toText() exactly as they went in, line
// ends included; new lines take the line end the text already uses.
//
// Lines: "[name]" opens a section (blanks around the name ignored, anything after "]" too);
// "key=value" holds a value; a line starting with ";" is a comment; any other line is kept but
// means nothing. Lines before the first section belong to none. Names match regardless of case.
// The first matching section, and the first matching key in it, is the one read and written.
class IniDocument {
public:
    static constexpr qsizetype kMaxValueLength = 2047;

    static IniDocument parse(const QString &text);
    QString toText() const;

    // The value with blanks around it dropped, one pair of enclosing double or single quotes
    // removed, and cut to kMaxValueLength characters; nothing when the section or key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // Replaces the key's value in place (the key keeps its spelling), or appends the key after the
    // last non-blank line of the section, or appends the section at the end. A line feed in a
    // name or value cannot be stored: it is written as a blank.
    void setValue(const QString &section, const QString &key, const QString &value);

    // Removes every section of that name with all its lines; false when there was none.
    bool eraseSection(QStringView section);

    // The reading rules on their own, for a raw value as it stands after "=".
    static QString cleanValue(QStringView raw);

private:
    enum class Kind : unsigned char { Header, Key, Other };
    enum class Eol : unsigned char { None, Lf, CrLf };

    struct Line {
        QString text;
        Eol eol = Eol::None;
        Kind kind = Kind::Other;
        qsizetype nameFrom = 0;   // name of a section or key, blanks excluded
        qsizetype nameTo = 0;
        qsizetype valueFrom = 0;   // a key's raw value starts here

        QStringView name() const { return QStringView(text).sliced(nameFrom, nameTo - nameFrom); }
    };

    static Line makeLine(QString text, Eol eol);
    qsizetype findSection(QStringView section) const;
    qsizetype sectionEnd(qsizetype header) const;
    void insertLine(qsizetype at, QString text);

    std::vector<Line> lines_;
    Eol newline_ = Eol::None;   // of new lines; None until known
};
