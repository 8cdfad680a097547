/*
 * Feeds texts to a Resolver wired to recording targets and a real LastMemory, then compares one
 * shared log with the expected sequence. Target calls and entry changes land in that same log, so
 * a step in the wrong order fails just as a missing one does. Tables cover single calls and
 * conversion errors; the separate tests cover the remembered texts, repeated rounds after the
 * input box and a call made while the preview closes.
 */
#include "core/AppError.h"
#include "resolve/LastMemory.h"
#include "resolve/Resolver.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <ostream>

namespace {

// Records every call in order, so a test sees both what was dispatched and when.
class RecordingTargets : public ResolverTargets {
public:
    QStringList log;
    ResolverSettings settings;
    std::deque<ResolverSettings> settingsQueue;   // consumed first, one per read
    int year = 1;
    std::deque<std::optional<QString>> typed;   // answers of the input box, in order
    std::function<void()> onClose;
    // Counts queued and default reads alike, so it shows how often the switches were fetched,
    // repeated rounds included.
    int reads = 0;

    ResolverSettings readSettings() override
    {
        ++reads;
        if (settingsQueue.empty())
            return settings;
        ResolverSettings s = settingsQueue.front();
        settingsQueue.pop_front();
        return s;
    }
    int yearFormat() override { return year; }
    void closePreview() override
    {
        // Logged before the callback runs, so entries of a call nested in onClose follow the outer
        // close.
        log << QStringLiteral("close");
        if (onClose)
            onClose();
    }
    void showCompanyCard(const QString &ico) override { log << QStringLiteral("card ") + ico; }
    void invoiceLookup(const QString &number, int mode) override
    {
        log << QStringLiteral("invoice %1 mode %2").arg(number).arg(mode);
    }
    void orderLookup(const QString &number, int mode) override
    {
        log << QStringLiteral("order %1 mode %2").arg(number).arg(mode);
    }
    void contractLookup(const QString &number) override { log << QStringLiteral("contract ") + number; }
    std::optional<QString> inputBox(const QString &text) override
    {
        log << QStringLiteral("input [%1]").arg(text);
        // An empty queue means Cancel, which also ends a chain of boxes opened by unusable
        // answers.
        if (typed.empty())
            return std::nullopt;
        std::optional<QString> answer = typed.front();
        typed.pop_front();
        return answer;
    }
};

class ResolverTest : public ::testing::Test {
protected:
    ResolverTest()
    {
        // A test that prepares the memory with shown() must clear the log afterwards, because this
        // listener writes there too.
        memory.onEntryChanged = [this](const QString &caption, bool enabled) {
            targets.log << QStringLiteral("entry [%1] %2").arg(caption, enabled ? "on" : "off");
        };
    }

    // Gives the message of an AppError, or nullopt when process returns normally. Other exceptions
    // pass through.
    std::optional<QString> run(const QString &text)
    {
        try {
            resolver.process(text);
        } catch (const AppError &e) {
            return e.message();
        }
        return std::nullopt;
    }

    RecordingTargets targets;
    LastMemory memory;
    QDate today{2024, 6, 15};
    // Declared after targets and memory because it is built from them. The lambda reads today when
    // called, so a test can still set the date after construction, as Dispatch does.
    Resolver resolver{targets, memory, [this] { return today; }};
};

ResolverSettings switches(const char *on, int displayMode = 1)
{
    // Letters: i invoice, c card, o order, b input box, s contract.
    const QString s = QString::fromLatin1(on);
    ResolverSettings r;
    r.invoice = s.contains('i');
    r.card = s.contains('c');
    r.order = s.contains('o');
    r.inputBox = s.contains('b');
    r.contract = s.contains('s');
    r.displayMode = displayMode;
    return r;
}

struct DispatchCase {
    const char *obsah;
    const char *switchesOn;
    int displayMode;
    int yearFormat;
    QStringList expected;
    QDate today = QDate(2024, 6, 15);
};

// GoogleTest finds this overload through the argument's namespace and describes a failing row with
// it; otherwise the row would be printed as raw bytes.
void PrintTo(const DispatchCase &c, std::ostream *os)
{
    *os << '<' << c.obsah << "> on:" << c.switchesOn << " mode " << c.displayMode << " year format "
        << c.yearFormat << ' ' << c.today.year();
}

class Dispatch : public ResolverTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, CallsInOrder)
{
    const DispatchCase &c = GetParam();
    targets.settings = switches(c.switchesOn, c.displayMode);
    targets.year = c.yearFormat;
    today = c.today;
    EXPECT_EQ(run(QString::fromLatin1(c.obsah)), std::nullopt);
    EXPECT_EQ(targets.log, c.expected);
}

const QString kClose = QStringLiteral("close");
const QString kForget = QStringLiteral("entry [poslední:] off");

// In 12345679 the first seven digits, weighted 8 down to 2, sum to 112; 112 mod 11 is 2 and 11 - 2
// gives the check digit 9, so 12345678 is invalid. A number that no switch takes still closes the
// preview but leaves the memory alone. With year format 1 the first four digits must be this year
// or the last, so 2022 fails in 2024. Formats 0 and 2 compare two digits: in 2021, 21 and 20 pass.
INSTANTIATE_TEST_SUITE_P(
    Accepted, Dispatch,
    ::testing::Values(
        // Company numbers: a valid check digit with the card switch on is never a contract.
        DispatchCase{"12345679", "c", 1, 1, {kClose, "card 12345679", "entry [poslední: 12345679] on"}},
        DispatchCase{"12345679", "cs", 0, 1, {kClose, "card 12345679", "entry [poslední: 12345679] on"}},
        DispatchCase{"12345679", "s", 1, 1, {kClose, "contract 12345679"}},
        DispatchCase{"12345678", "cs", 1, 1, {kClose, "contract 12345678"}},
        DispatchCase{"12345678", "c", 1, 1, {kClose}}, DispatchCase{"12345679", "iob", 1, 1, {kClose}},
        DispatchCase{"-1234567", "iob", 1, 1, {kClose}},   // no check digit work with both off
        // Orders: the invoice switch plays no part.
        DispatchCase{"1100000123", "o", 0, 1, {kClose, "order 1100000123 mode 0"}},
        DispatchCase{"1200000456", "o", 1, 1, {kClose, "order 1200000456 mode 1"}},
        DispatchCase{"1100000123", "i", 1, 1, {kClose}}, DispatchCase{"1200000456", "i", 1, 1, {kClose}},
        // Invoices and the year rule (today is 2024-06-15).
        DispatchCase{"2024000123", "i", 1, 1, {kClose, "invoice 2024000123 mode 1"}},
        DispatchCase{"2023000123", "i", 2, 1, {kClose, "invoice 2023000123 mode 2"}},
        DispatchCase{"2022000123", "i", 1, 1, {kClose}}, DispatchCase{"2024000123", "o", 1, 1, {kClose}},
        // Two-digit years: in 2024 no ten-digit "24..." or "23..." is a 32-bit integer, so 2021.
        DispatchCase{"2100000123", "i", 1, 0, {kClose, "invoice 2100000123 mode 1"}, QDate(2021, 3, 1)},
        DispatchCase{"2000000123", "i", 1, 2, {kClose, "invoice 2000000123 mode 1"}, QDate(2021, 3, 1)},
        DispatchCase{"2100000123", "i", 1, 1, {kClose}, QDate(2021, 3, 1)},
        DispatchCase{"2024000123", "i", 1, 0, {kClose}}, DispatchCase{"2147483647", "i", 1, 1, {kClose}},
        DispatchCase{"$7FFFFFFF", "icosb", 1, 1, {"input [$7FFFFFFF]"}}));   // an integer, 9 characters

// Being accepted takes both a 32-bit integer and a length of 8 or 10. 2147483648 is one above the
// largest such integer, 123456789 has nine characters, and abcdefgh has eight but is no integer.
// These texts leave the preview open: they go to the input box if its switch is on, otherwise the
// last number is forgotten.
INSTANTIATE_TEST_SUITE_P(NotAccepted, Dispatch,
                         ::testing::Values(DispatchCase{"2147483648", "ios", 1, 1, {kForget}},
                                           DispatchCase{"", "icos", 1, 1, {kForget}},
                                           DispatchCase{"123456789", "icos", 1, 1, {kForget}},
                                           DispatchCase{"abcdefgh", "icos", 1, 1, {kForget}},
                                           DispatchCase{"12345679 ", "icos", 1, 1, {kForget}},
                                           DispatchCase{"2147483648", "b", 1, 1, {"input [2147483648]"}},
                                           DispatchCase{"", "b", 1, 1, {"input []"}}));

TEST_F(ResolverTest, ShownAndForgetUpdatesKeepTheInputBoxText)
{
    targets.settings = switches("c");
    memory.setLastInput(QStringLiteral("earlier"));
    resolver.process(QStringLiteral("12345679"));
    EXPECT_EQ(memory.lastNumber(), QStringLiteral("12345679"));

    // With the input box switch off, a word takes the forget path, which clears the number but not
    // the input text.
    resolver.process(QStringLiteral("slovo"));
    EXPECT_EQ(memory.lastNumber(), QString());
    EXPECT_EQ(memory.lastInput(), QStringLiteral("earlier"));
}

TEST_F(ResolverTest, InputBoxCancelledChangesOnlyTheInputText)
{
    targets.settings = switches("cb");
    memory.shown(QStringLiteral("10000071"));
    targets.log.clear();

    // No answer is queued, so the box is cancelled. The text is remembered with its blanks, and
    // the number stays.
    resolver.process(QStringLiteral(" word "));
    EXPECT_EQ(targets.log, QStringList{"input [ word ]"});
    EXPECT_EQ(memory.lastInput(), QStringLiteral(" word "));
    EXPECT_EQ(memory.lastNumber(), QStringLiteral("10000071"));
}

// Each typed answer starts a full new round: x and the seven-character 1234567 open the box, then
// 12345679 shows a card. That makes three reads of the settings. The remembered input is 1234567,
// the last text that opened a box, not the number finally resolved.
TEST_F(ResolverTest, InputBoxOkResolvesTheTypedTextAgainUntilCancelled)
{
    targets.settings = switches("cb");
    targets.typed = {QStringLiteral("1234567"), QStringLiteral("12345679")};
    resolver.process(QStringLiteral("x"));
    EXPECT_EQ(targets.log, (QStringList{"input [x]", "input [1234567]", kClose, "card 12345679",
                                        "entry [poslední: 12345679] on"}));
    EXPECT_EQ(memory.lastInput(), QStringLiteral("1234567"));
    EXPECT_EQ(targets.reads, 3);
}

// The first round sees only the input box switch, the second only the contract switch. If the
// second kept the old switches, 12345679 would close the preview and reach no target.
TEST_F(ResolverTest, NestedCallReadsTheSwitchesAgain)
{
    // The settings dialog may change the switches while the input box waits.
    targets.settingsQueue = {switches("b"), switches("s")};
    targets.typed = {QStringLiteral("12345679")};
    resolver.process(QStringLiteral("abc"));
    EXPECT_EQ(targets.log, (QStringList{"input [abc]", kClose, "contract 12345679"}));
}

// With its blank the text has eight characters, so it passes as a number and the preview closes
// before the check digit work fails on the first character.
TEST_F(ResolverTest, TypedTextIsNotTrimmed)
{
    // A blank and seven digits is an integer, so isCompanyNumber meets the blank.
    targets.settings = switches("cb");
    targets.typed = {QStringLiteral(" 1234567")};
    EXPECT_EQ(run(QStringLiteral("abc")), QStringLiteral("' ' is not a valid integer value"));
    EXPECT_EQ(targets.log, (QStringList{"input [abc]", kClose}));
}

struct ErrorCase {
    const char *obsah;
    const char *switchesOn;
    const char *message;
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << '<' << c.obsah << "> on:" << c.switchesOn;
}

class ConversionError : public ResolverTest, public ::testing::WithParamInterface<ErrorCase> {};

// The error must come before any lookup or memory update: the log holds just the close, and both
// remembered texts keep their earlier values.
TEST_P(ConversionError, EndsTheCallAfterClosingThePreview)
{
    targets.settings = switches(GetParam().switchesOn);
    memory.shown(QStringLiteral("10000071"));
    memory.setLastInput(QStringLiteral("older"));
    targets.log.clear();

    EXPECT_EQ(run(QString::fromLatin1(GetParam().obsah)), QString::fromLatin1(GetParam().message));
    EXPECT_EQ(targets.log, QStringList{kClose});
    EXPECT_EQ(memory.lastNumber(), QStringLiteral("10000071"));
    EXPECT_EQ(memory.lastInput(), QStringLiteral("older"));
}

// Each text is an integer of 8 or 10 characters, so it gets past the first test and fails when a
// part is converted alone. The company check stops at the sign or the $ in front; the invoice row
// fails on its first four characters, three blanks and a plus.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionError,
    ::testing::Values(ErrorCase{"-1234567", "c", "'-' is not a valid integer value"},
                      ErrorCase{
                          "-1234567", "s",
                          "'-' is not a valid integer value"},   // isCompanyNumber runs for contracts too
                      ErrorCase{"+1234567", "cs", "'+' is not a valid integer value"},
                      ErrorCase{"$1234567", "s", "'$' is not a valid integer value"},
                      ErrorCase{"   +123456", "i", "'   +' is not a valid integer value"}));

TEST_F(ResolverTest, NestedActivationDuringCloseDoesNotChangeTheOuterText)
{
    // The tray entry passes lastNumber itself; a clipboard change handled while the preview
    // closes shows another company and so overwrites it under the outer call.
    targets.settings = switches("c");
    memory.shown(QStringLiteral("10000071"));
    // The inner process call closes the preview as well; without this guard the callback would
    // recurse without end.
    bool nested = false;
    targets.onClose = [&] {
        if (nested)
            return;
        nested = true;
        resolver.process(QStringLiteral("12345679"));
    };
    targets.log.clear();

    resolver.process(memory.lastNumber());
    // The inner call runs to its end between the outer close and the outer card. The outer call
    // then goes on with 10000071, although lastNumber was 12345679 by that time, and so has the
    // last word.
    EXPECT_EQ(targets.log, (QStringList{kClose, kClose, "card 12345679", "entry [poslední: 12345679] on",
                                        "card 10000071", "entry [poslední: 10000071] on"}));
    EXPECT_EQ(memory.lastNumber(), QStringLiteral("10000071"));
}

TEST(LastMemory, MissRecordsTheNumberForTheInputBox)
{
    LastMemory memory;
    memory.shown(QStringLiteral("2024000123"));   // no listener: nothing to tell
    QStringList entries;
    memory.onEntryChanged = [&](const QString &caption, bool enabled) {
        entries << caption + (enabled ? " on" : " off");
    };
    // A miss moves the number over: lastNumber becomes empty, lastInput takes the missed text, and
    // the listener hears of one disabled entry.
    memory.miss(QStringLiteral("1100000123"));
    EXPECT_EQ(memory.lastNumber(), QString());
    EXPECT_EQ(memory.lastInput(), QStringLiteral("1100000123"));
    EXPECT_EQ(entries, QStringList{"poslední: off"});
}

}   // namespace
