// Arbitrary bytes as a settings file: reading, writing, erasing and the dialog's save and
// restore must neither crash nor break the rules the rest of the program relies on.
#include "FuzzCheck.h"
#include "settings/DialogStorage.h"
#include "settings/SettingsStore.h"
#include "settings/IniDocument.h"
#include "settings/IniFile.h"
#include "settings/IniText.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString &settingsPath()
{
    // On tmpfs where there is one: every input costs a few dozen file replacements.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz-settings-XXXXXX")
                                 : QString());
    static const QString path = dir.filePath(QStringLiteral("mirvaklon.INI"));
    return path;
}

void putFile(const QByteArray &bytes)
{
    QFile f(settingsPath());
    CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    CHECK(f.write(bytes) == bytes.size());
}

QByteArray fileBytes()
{
    QFile f(settingsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names to look up: the fixed ones of the program and a few the input's own lines offer.
struct Names {
    QStringList sections{QStringLiteral("TForm4"), QStringLiteral("logon"),
                         QStringLiteral("TForm4.RadioGroup3_Items")};
    QStringList keys{QStringLiteral("Edit1_Text"), QStringLiteral("COUNT"), QString()};
};

Names namesFrom(const QString &text)
{
    Names names;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size() && i < 12; ++i) {
        const QString &l = lines[i];
        const qsizetype open = l.indexOf(QLatin1Char('[')), close = l.indexOf(QLatin1Char(']'));
        if (open >= 0 && close > open && names.sections.size() < 7)
            names.sections << l.mid(open + 1, close - open - 1).trimmed();
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq > 0 && names.keys.size() < 7)
            names.keys << l.left(eq).trimmed();
    }
    return names;
}

// A value to write, made from the input: Czech letters, quotes, blanks, controls.
QString valueFrom(const uint8_t *data, size_t size)
{
    static const QString alphabet = QStringLiteral("aZ0 \t\"'=[];čŘžů\x01\r\n#");
    QString v;
    for (size_t i = 0; i < size && i < 48; ++i)
        v += alphabet[data[size - 1 - i] % alphabet.size()];
    return v;
}

struct Form {
    bool check1 = false, check2 = true;
    int group = 1;
    QStringList items{QStringLiteral("CTRL+ALT+O"), QStringLiteral("CTRL+C (schránka)"),
                      QStringLiteral("vlastní")};
    QString edit;

    bool operator==(const Form &o) const
    {
        return check1 == o.check1 && check2 == o.check2 && group == o.group && items == o.items &&
               edit == o.edit;
    }
};

DialogStorage storageFor(Form &f)
{
    std::vector<StoredProp> props{
        StoredProp::boolean(
            QStringLiteral("CheckBox1_Checked"), [&f] { return f.check1; }, [&f](bool v) { f.check1 = v; }),
        StoredProp::boolean(
            QStringLiteral("CheckBox2_Checked"), [&f] { return f.check2; }, [&f](bool v) { f.check2 = v; }),
        StoredProp::integer(
            QStringLiteral("RadioGroup3_ItemIndex"), [&f] { return f.group; }, [&f](int v) { f.group = v; }),
        StoredProp::list(
            QStringLiteral("RadioGroup3_Items"), [&f] { return f.items; },
            [&f](const QStringList &v) { f.items = v; }),
        StoredProp::text(
            QStringLiteral("Edit1_Text"), [&f] { return f.edit; }, [&f](const QString &v) { f.edit = v; }),
    };
    return DialogStorage([] { return settingsPath(); }, QStringLiteral("TForm4"), std::move(props));
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Text layer: decoding and parsing give back exactly what came in.
    const IniText::Decoded decoded = IniText::decode(bytes);
    const bool oddUtf16 = decoded.encoding == IniText::Encoding::Utf16Le && size % 2 == 1;
    CHECK(IniText::encode(decoded.encoding, decoded.text) == (oddUtf16 ? bytes.chopped(1) : bytes));
    const IniDocument doc = IniDocument::parse(decoded.text);
    CHECK(doc.toText() == decoded.text);

    // File layer: reads agree with the document and keep the reading rules. The program's own
    // names go through the file; the rest are looked up in the document, which is much cheaper.
    putFile(bytes);
    IniFile ini(settingsPath());
    const Names names = namesFrom(decoded.text);
    struct Seen {
        QString section, key;
        std::optional<QString> value;
    };
    std::vector<Seen> seen;
    for (qsizetype si = 0; si < names.sections.size(); ++si)
        for (qsizetype ki = 0; ki < names.keys.size(); ++ki) {
            const QString &s = names.sections[si], &k = names.keys[ki];
            const std::optional<QString> v = doc.value(s, k);
            CHECK(!v || v->size() <= IniDocument::kMaxValueLength);
            if (si < 3 && ki < 3)
                CHECK(ini.read(s, k) == v);
            seen.push_back({s, k, v});
        }
    SettingsStore general([] { return settingsPath(); }, QStringLiteral("TForm1"));
    const SettingsStore::Section logOn(general, QStringLiteral("LogOn"));
    (void)general.readInteger(QStringLiteral("SQLport"), 3306);

    // A write is read back, and touches no other value unless the file changed its encoding.
    const QString value = valueFrom(data, size);
    ini.write(QStringLiteral("TForm4"), QStringLiteral("Edit1_Text"), value);
    QString expected = value;
    expected.replace(QLatin1Char('\n'), QLatin1Char(' '));
    CHECK(ini.read(QStringLiteral("tform4"), QStringLiteral("EDIT1_TEXT")) ==
          IniDocument::cleanValue(expected));
    const IniText::Decoded written = IniText::decode(fileBytes());
    if (written.encoding == decoded.encoding) {
        const IniDocument after = IniDocument::parse(written.text);
        for (const Seen &s : seen)
            if (!(sameName(s.section, QStringLiteral("TForm4")) &&
                  sameName(s.key, QStringLiteral("Edit1_Text"))))
                CHECK(after.value(s.section, s.key) == s.value);
    }

    // Erasing removes the section; erasing what is not there changes nothing.
    ini.eraseSection(QStringLiteral("TFORM4"));
    CHECK(!ini.read(QStringLiteral("TForm4"), QStringLiteral("Edit1_Text")));
    const QByteArray beforeErase = fileBytes();
    ini.eraseSection(QStringLiteral("no such section"));
    CHECK(fileBytes() == beforeErase);

    // The dialog: what one opening restored, a closing saves and the next opening restores alike.
    putFile(bytes);
    Form first;
    DialogStorage firstStorage = storageFor(first);
    firstStorage.restore();
    firstStorage.save();
    if (IniText::decode(fileBytes()).encoding == decoded.encoding) {
        Form second;
        second.check1 = !first.check1;
        second.group = first.group ^ 1;
        second.edit = QStringLiteral("other");
        DialogStorage secondStorage = storageFor(second);
        secondStorage.restore();
        CHECK(second == first);
    }
    return 0;
}
