// The AT-SPI reader against real Qt and GTK programs on the test session's accessibility bus.
#include "CaptureTarget.h"
#include "platform/atspi/AtspiFocusedTextReader.h"

#include <QElapsedTimer>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Toolkit = CaptureTarget::Toolkit;
using std::chrono::milliseconds;

QString fromU16(const std::u16string &s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

std::string show(const FocusedText &f)
{
    return "\"" + fromU16(f.text).toStdString() + "\" " + std::to_string(f.selStart) + ".." + std::to_string(f.selEnd);
}

class Reader : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the desktop session (run inside scripts/test-session.sh)";
        reader = std::make_unique<AtspiFocusedTextReader>();
        ASSERT_TRUE(reader->busAvailable()) << "no accessibility bus";
    }
    FocusedText read(milliseconds budget = milliseconds(200)) { return reader->read(budget); }

    std::unique_ptr<AtspiFocusedTextReader> reader;
};

struct Field {
    Toolkit toolkit;
    const char *widget;
};

const std::vector<Field> kTextFields = {
    {Toolkit::Qt, "line"}, {Toolkit::Qt, "plain"}, {Toolkit::Gtk, "entry"}, {Toolkit::Gtk, "view"}};

std::string name(const Field &f)
{
    return std::string(f.toolkit == Toolkit::Qt ? "Qt " : "GTK ") + f.widget;
}

TEST_F(Reader, TextAndRangeInUtf16UnitsFromEveryToolkit)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const std::vector<QString> texts = {
        u"Faktura 2018|000123 zaplacena"_qs,
        u"IČ: 12345679[, DIČ: CZ2708]2440"_qs,
        emoji + emoji + u" Čeština ž |12345679 x"_qs,     // caret right before the number
        emoji + emoji + u" Č 12345679| x"_qs,             // caret right after it
        emoji + u" [Č 1"_qs + emoji + u"23]45"_qs,
    };
    for (const Field &field : kTextFields) {
        for (const QString &marked : texts) {
            CaptureTarget target(field.toolkit, QString::fromLatin1(field.widget), marked);
            ASSERT_TRUE(target.ready()) << name(field) << ": " << target.error().toStdString();
            const MarkedText expected = unmark(marked);
            const FocusedText got = read();
            EXPECT_EQ(fromU16(got.text), expected.text) << name(field) << " " << show(got);
            EXPECT_EQ(got.selStart, expected.start) << name(field) << " " << show(got);
            EXPECT_EQ(got.selEnd, expected.end) << name(field) << " " << show(got);
        }
    }
}

TEST_F(Reader, MultiLineFieldsCountLineBreaks)
{
    const std::vector<Field> fields = {{Toolkit::Qt, "plain"}, {Toolkit::Gtk, "view"}};
    for (const Field &field : fields) {
        CaptureTarget target(field.toolkit, QString::fromLatin1(field.widget), u"řádek 1\n|27082440 další\n99"_qs);
        ASSERT_TRUE(target.ready()) << name(field) << ": " << target.error().toStdString();
        const FocusedText got = read();
        const MarkedText expected = unmark(u"řádek 1\n|27082440 další\n99"_qs);
        EXPECT_EQ(fromU16(got.text), expected.text) << name(field) << " " << show(got);
        EXPECT_EQ(got.selStart, expected.start) << name(field) << " " << show(got);
        EXPECT_EQ(got.selEnd, expected.end) << name(field) << " " << show(got);
    }
}

} // namespace
