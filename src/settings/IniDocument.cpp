/*
 * Holds INI text as a list of lines, each with its raw text, its own line end and the positions of
 * its name and value, so untouched lines come back from toText() as they were parsed. parse() and
 * the editing methods build lines through makeLine(). Lookups ignore case and take the first
 * match, while eraseSection() removes every section of the name.
 */
#include "IniDocument.h"

namespace {

// The blanks the profile functions drop around names and values.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\v' || u == '\f' || u == '\r';
}

// The result is a view into the caller's buffer, even when nothing is left; makeLine() depends on
// that when it subtracts data pointers to get positions.
QStringView trimBlanks(QStringView s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.sliced(from, to - from);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Only LF ends a line (CRLF is LF with a CR before it), so a CR inside a line is plain text.
QString withoutLineBreaks(QString s)
{
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

}   // namespace

// Classifies one line, given without its line end. Blank lines, ";" comments and lines without "="
// keep the default kind and their text. For " key = 5" the name spans 1 to 4 and the value starts
// at 6, its leading blank left for cleanValue().
IniDocument::Line IniDocument::makeLine(QString text, Eol eol)
{
    Line line;
    line.text = std::move(text);
    line.eol = eol;
    const QStringView t(line.text);
    qsizetype i = 0;
    while (i < t.size() && isBlank(t[i]))
        ++i;
    if (i == t.size() || t[i] == u';')
        return line;
    if (t[i] == u'[') {
        const qsizetype close = t.indexOf(u']', i + 1);
        if (close >= 0) {
            const QStringView inner = t.sliced(i + 1, close - i - 1);
            const QStringView name = trimBlanks(inner);
            line.kind = Kind::Header;
            // For "[ Main ]" the trimmed name begins 1 into the inner text, so nameFrom is 2 and
            // nameTo 6. Text after the bracket is kept but not interpreted.
            line.nameFrom = i + 1 + (name.data() - inner.data());
            line.nameTo = line.nameFrom + name.size();
            return line;
        }
        // "[" without "]" is no header; it may still be a key.
    }
    const qsizetype eq = t.indexOf(u'=', i);
    if (eq < 0)
        return line;
    const QStringView name = trimBlanks(t.sliced(i, eq - i));
    line.kind = Kind::Key;
    line.nameFrom = name.data() - t.data();
    line.nameTo = line.nameFrom + name.size();
    line.valueFrom = eq + 1;
    return line;
}

IniDocument IniDocument::parse(const QString &text)
{
    IniDocument doc;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), from);
        if (lf < 0) {
            doc.lines_.push_back(makeLine(text.mid(from), Eol::None));
            break;
        }
        // The test lf > from keeps the look-back inside this line; a text that starts with a line
        // feed would otherwise read index -1.
        const bool crlf = lf > from && text[lf - 1] == u'\r';
        const qsizetype end = crlf ? lf - 1 : lf;
        doc.lines_.push_back(makeLine(text.mid(from, end - from), crlf ? Eol::CrLf : Eol::Lf));
        // The first line end found becomes the one for inserted lines, even in a file that mixes
        // both kinds.
        if (doc.newline_ == Eol::None)
            doc.newline_ = doc.lines_.back().eol;
        from = lf + 1;
    }
    if (doc.newline_ == Eol::None) {
#ifdef Q_OS_WIN
        doc.newline_ = Eol::CrLf;
#else
        doc.newline_ = Eol::Lf;
#endif
    }
    return doc;
}

QString IniDocument::toText() const
{
    qsizetype size = 0;
    for (const Line &l : lines_)
        size += l.text.size() + 2;
    QString out;
    out.reserve(size);
    for (const Line &l : lines_) {
        out += l.text;
        if (l.eol == Eol::CrLf)
            out += QLatin1String("\r\n");
        else if (l.eol == Eol::Lf)
            out += QLatin1Char('\n');
    }
    return out;
}

QString IniDocument::cleanValue(QStringView raw)
{
    QStringView v = trimBlanks(raw);
    // Just one matching pair is removed, so blanks inside the quotes survive. The size test keeps
    // a lone quote, which is its own front and back and would give a negative length.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    if (v.size() > kMaxValueLength) {
        v = v.first(kMaxValueLength);
        // Do not hand out half of a surrogate pair.
        if (v.back().isHighSurrogate())
            v.chop(1);
    }
    return v.toString();
}

qsizetype IniDocument::findSection(QStringView section) const
{
    for (qsizetype i = 0; i < qsizetype(lines_.size()); ++i)
        if (lines_[i].kind == Kind::Header && sameName(lines_[i].name(), section))
            return i;
    return -1;
}

// Returns the index after the section's last line, which is the line count when no header follows.
qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < qsizetype(lines_.size()) && lines_[i].kind != Kind::Header)
        ++i;
    return i;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    // Only the first section of this name is searched. A key with nothing after "=" gives an empty
    // text rather than nullopt, so it can be told from a missing key.
    const qsizetype h = findSection(section);
    if (h < 0)
        return std::nullopt;
    const qsizetype end = sectionEnd(h);
    for (qsizetype i = h + 1; i < end; ++i) {
        const Line &l = lines_[i];
        if (l.kind == Kind::Key && sameName(l.name(), key))
            return cleanValue(QStringView(l.text).sliced(l.valueFrom));
    }
    return std::nullopt;
}

void IniDocument::insertLine(qsizetype at, QString text)
{
    // The line before a new one at the end of the file may lack its line end.
    if (at == qsizetype(lines_.size()) && at > 0 && lines_.back().eol == Eol::None)
        lines_.back().eol = newline_;
    lines_.insert(lines_.begin() + at, makeLine(std::move(text), newline_));
}

void IniDocument::setValue(const QString &sectionName, const QString &keyName, const QString &valueText)
{
    // Left in, a line feed would split the entry: the value "1\n[X]" would come back from the next
    // parse as a key and a new header.
    const QString section = withoutLineBreaks(sectionName);
    const QString key = withoutLineBreaks(keyName);
    const QString value = withoutLineBreaks(valueText);

    const qsizetype h = findSection(section);
    if (h < 0) {
        insertLine(qsizetype(lines_.size()), QLatin1Char('[') + section + QLatin1Char(']'));
        insertLine(qsizetype(lines_.size()), key + QLatin1Char('=') + value);
        return;
    }
    const qsizetype end = sectionEnd(h);
    // A new key goes below the last non-blank line, so blank lines before the next header stay
    // there. With a header at 0, a key at 1 and a blank at 2, it is inserted at 2.
    qsizetype lastFilled = h;
    for (qsizetype i = h + 1; i < end; ++i) {
        Line &l = lines_[i];
        if (l.kind == Kind::Key && sameName(l.name(), key)) {
            // The key keeps its stored spelling and line end, but blanks around it go: "  Key = 1"
            // set to 2 becomes "Key=2".
            l = makeLine(l.name().toString() + QLatin1Char('=') + value, l.eol);
            return;
        }
        if (!trimBlanks(l.text).isEmpty())
            lastFilled = i;
    }
    insertLine(lastFilled + 1, key + QLatin1Char('=') + value);
}

bool IniDocument::eraseSection(QStringView section)
{
    bool erased = false;
    // Each erase shifts the later lines, so the search starts over until no header of this name is
    // left. Comments and blank lines up to the next header go too.
    for (qsizetype h = findSection(section); h >= 0; h = findSection(section)) {
        lines_.erase(lines_.begin() + h, lines_.begin() + sectionEnd(h));
        erased = true;
    }
    return erased;
}
