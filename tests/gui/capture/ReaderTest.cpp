// The AT-SPI reader against real Qt and GTK programs on the test session's accessibility bus.
#include "CaptureTarget.h"
#include "Display.h"
#include "TestMain.h"
#include "XcbDisplay.h"
#include "capture/NumberInText.h"
#include "platform/atspi/AtspiFocusedTextReader.h"
#include "platform/atspi/EventPump.h"
#include "platform/atspi/FieldReader.h"
#include "platform/atspi/FocusMemory.h"
#include "platform/atspi/WindowActivations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QWidget>
#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The test program reads others; its own widgets stay off the bus as a user's program would.
const BeforeApplication offTheBus([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });

using Toolkit = CaptureTarget::Toolkit;
using std::chrono::milliseconds;

QString fromU16(const std::u16string &s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

std::string show(const FocusedText &f)
{
    return "\"" + fromU16(f.text).toStdString() + "\" " + std::to_string(f.selStart) + ".." +
           std::to_string(f.selEnd);
}

class Reader : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        reader = std::make_unique<AtspiFocusedTextReader>();
        ASSERT_TRUE(reader->busAvailable()) << "no accessibility bus";
    }
    // Checks of what is read get time to spare on a busy machine, a program just started included;
    // the budget itself is checked with a stopped program.
    FocusedText read(milliseconds budget = milliseconds(2000)) { return reader->read(budget); }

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

// Starts xmessage, a program that is not on the accessibility bus at all, and brings its window
// to the front.
bool startXmessageInFront(QProcess &other)
{
    other.start(QStringLiteral("xmessage"),
                {QStringLiteral("-name"), QStringLiteral("capture-xmessage"), QStringLiteral("12345679")});
    if (!other.waitForStarted())
        return false;
    // Found once mapped; retried while the window manager still refuses it.
    return waitFor(
        [] {
            return runProgram(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--sync"),
                               QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                               QStringLiteral("capture-xmessage"), QStringLiteral("windowactivate"),
                               QStringLiteral("--sync")},
                              kWithEvents)
                       .exitCode == 0;
        },
        10000);
}

bool activateOwnWindow(QWidget &window)
{
    return waitFor(
        [&] {
            return runProgram(QStringLiteral("xdotool"),
                              {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                               QString::number(window.winId())},
                              kWithEvents)
                       .exitCode == 0;
        },
        10000);
}

xcb_atom_t netActiveWindow(xcb_connection_t *c)
{
    const auto reply =
        xcbReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 18, "_NET_ACTIVE_WINDOW"), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// Writes the root window's _NET_ACTIVE_WINDOW over the window manager's answer, as a Wayland
// desktop leaves it while a Wayland window is in front: 0, or an X11 window that was active
// before. Openbox writes it again only when the focus moves. Gives the value read back.
xcb_window_t overwriteActiveWindow(xcb_window_t window)
{
    xcb_window_t root = XCB_NONE;
    xcb_connection_t *c = xcbConnectDisplay(root);
    xcb_window_t now = ~xcb_window_t(0);
    if (!xcb_connection_has_error(c)) {
        const xcb_atom_t atom = netActiveWindow(c);
        std::free(xcb_request_check(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, root, atom,
                                                                   XCB_ATOM_WINDOW, 32, 1, &window)));
        const auto reply = xcbReply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4)
            now = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    }
    xcb_disconnect(c);
    return now;
}

TEST_F(Reader, TextAndRangeInUtf16UnitsFromEveryToolkit)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const std::vector<QString> texts = {
        u"Faktura 2018|000123 zaplacena"_qs,          u"IČ: 12345679[, DIČ: CZ2708]2440"_qs,
        emoji + emoji + u" Čeština ž |12345679 x"_qs,   // caret right before the number
        emoji + emoji + u" Č 12345679| x"_qs,   // caret right after it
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

// Numbered lines of 100 characters: a piece of the text shows where in the text it is.
QString longText(int lines)
{
    QString text;
    text.reserve(lines * 100);
    for (int i = 0; i < lines; ++i)
        text += u"line %1 "_qs.arg(i, 7, 10, QLatin1Char('0')).leftJustified(99, QLatin1Char('.')) + u'\n';
    return text;
}

// Where the part read lies in the whole text: the UTF-16 offset of got.text in expected, found
// by matching all of it but a unit at either edge (Qt may cut a pair there and send a
// replacement character); -1 when it is no piece of the text.
qsizetype placeOf(const FocusedText &got, const QString &expected)
{
    const QString read = fromU16(got.text);
    if (read.size() < 3)
        return -1;
    const qsizetype inner = expected.indexOf(read.mid(1, read.size() - 2));
    return inner < 0 ? -1 : inner - 1;
}

// A field far longer than the 65534 units handed on: only the part around the caret or the
// selection is asked for, and the number there is found at its place.
TEST_F(Reader, LongFieldsAreReadAroundTheCaretOrSelection)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString lines = longText(10000);   // 1,000,000 characters
    const QString emojis = (emoji.repeated(99) + u'\n').repeated(400);   // 39,600 pairs
    const struct {
        const char *what;
        QString marked;
        QString number;
    } texts[] = {
        {"caret near the end of 1,000,000 characters", lines + u"Faktura 2018|000123 zaplacena\n"_qs,
         u"2018000123"_qs},
        {"selection near the end", lines + u"IČ: [12345679], DIČ\n"_qs, u"12345679"_qs},
        {"caret near the start", u"Faktura 2018|000123\n"_qs + lines, u"2018000123"_qs},
        {"caret between 80,000 pairs", emojis + u" IČ: 1234|5679 "_qs + emoji + u"x"_qs + emojis,
         u"12345679"_qs},
    };
    const std::vector<Field> fields = {{Toolkit::Qt, "plain"}, {Toolkit::Gtk, "view"}};
    for (const Field &field : fields) {
        for (const auto &t : texts) {
            SCOPED_TRACE(name(field) + ", " + t.what);
            CaptureTarget target(field.toolkit, QString::fromLatin1(field.widget), t.marked);
            ASSERT_TRUE(target.ready()) << target.error().toStdString();
            const MarkedText expected = unmark(t.marked);
            QElapsedTimer timer;
            timer.start();
            const FocusedText got = read(milliseconds(5000));
            const qint64 took = timer.elapsed();
            RecordProperty(name(field) + " " + t.what + " ms", int(took));

            ASSERT_GT(got.text.size(), 30000u);
            EXPECT_LE(got.text.size(), FieldReader::kMaxUnits);
            const qsizetype place = placeOf(got, expected.text);
            ASSERT_GE(place, 0) << "not a piece of the text";
            EXPECT_EQ(place + got.selStart, expected.start);
            EXPECT_EQ(place + got.selEnd, expected.end);
            EXPECT_EQ(numberInText(fromU16(got.text), got.selStart, got.selEnd), t.number);
            // Exactly the text around the caret, pairs and all.
            EXPECT_EQ(fromU16(got.text).mid(got.selStart - 20, 40 + got.selEnd - got.selStart),
                      expected.text.mid(expected.start - 20, 40 + expected.end - expected.start));
        }
    }
}

TEST_F(Reader, MultiLineFieldsCountLineBreaks)
{
    const std::vector<Field> fields = {{Toolkit::Qt, "plain"}, {Toolkit::Gtk, "view"}};
    for (const Field &field : fields) {
        CaptureTarget target(field.toolkit, QString::fromLatin1(field.widget),
                             u"řádek 1\n|27082440 další\n99"_qs);
        ASSERT_TRUE(target.ready()) << name(field) << ": " << target.error().toStdString();
        const FocusedText got = read();
        const MarkedText expected = unmark(u"řádek 1\n|27082440 další\n99"_qs);
        EXPECT_EQ(fromU16(got.text), expected.text) << name(field) << " " << show(got);
        EXPECT_EQ(got.selStart, expected.start) << name(field) << " " << show(got);
        EXPECT_EQ(got.selEnd, expected.end) << name(field) << " " << show(got);
    }
}

TEST_F(Reader, PasswordFieldsGiveNothing)
{
    const std::vector<Field> fields = {{Toolkit::Qt, "password"}, {Toolkit::Gtk, "password"}};
    for (const Field &field : fields) {
        CaptureTarget target(field.toolkit, QString::fromLatin1(field.widget), u"1234|5679"_qs);
        ASSERT_TRUE(target.ready()) << name(field) << ": " << target.error().toStdString();
        const FocusedText got = read();
        EXPECT_TRUE(got.text.empty()) << name(field) << " " << show(got);
        EXPECT_EQ(got.selStart, 0) << name(field);
        EXPECT_EQ(got.selEnd, 0) << name(field);
    }
}

TEST_F(Reader, AControlThatIsNoTextFieldGivesItsNameAndNoSelection)
{
    const std::vector<Field> fields = {{Toolkit::Qt, "button"}, {Toolkit::Gtk, "button"}};
    for (const Field &field : fields) {
        CaptureTarget target(field.toolkit, QString::fromLatin1(field.widget), u"12345679 tlačítko"_qs);
        ASSERT_TRUE(target.ready()) << name(field) << ": " << target.error().toStdString();
        const FocusedText got = read();
        EXPECT_EQ(fromU16(got.text), u"12345679 tlačítko"_qs) << name(field) << " " << show(got);
        EXPECT_EQ(got.selStart, 0) << name(field);
        EXPECT_EQ(got.selEnd, 0) << name(field);
    }
}

TEST_F(Reader, NothingFocusedGivesAnEmptyTextWithinTheBudget)
{
    {
        // A GTK window whose only widget cannot take the focus.
        CaptureTarget target(Toolkit::Gtk, QStringLiteral("label"), u"12345679"_qs);
        ASSERT_TRUE(target.ready()) << target.error().toStdString();
        QElapsedTimer timer;
        timer.start();
        const FocusedText got = read(milliseconds(200));
        EXPECT_LE(timer.elapsed(), 220);
        EXPECT_TRUE(got.text.empty()) << show(got);
    }
    {
        // A program that is not on the accessibility bus at all.
        QProcess other;
        ASSERT_TRUE(startXmessageInFront(other));
        QElapsedTimer timer;
        timer.start();
        const FocusedText got = read(milliseconds(200));
        EXPECT_LE(timer.elapsed(), 220);
        EXPECT_TRUE(got.text.empty()) << show(got);
        other.kill();
        other.waitForFinished();
    }
}

TEST_F(Reader, AStoppedProgramCostsTheBudgetAndNoMore)
{
    const std::vector<Field> fields = {{Toolkit::Qt, "line"}, {Toolkit::Gtk, "entry"}};
    for (const Field &field : fields) {
        CaptureTarget target(field.toolkit, QString::fromLatin1(field.widget), u"Faktura 1234|5679"_qs);
        ASSERT_TRUE(target.ready()) << name(field) << ": " << target.error().toStdString();
        ASSERT_EQ(fromU16(read().text), u"Faktura 12345679"_qs) << name(field);

        target.stop();
        // Each read ends empty near the budget. A read that waits twice the budget, libatspi's
        // 800 ms or its 15 s start-up grace fails at once; the median of three leaves some room for
        // a busy or sanitized run (the figure of at most 220 ms is the benchmark's). On a GTK
        // program's own connection a call gets half of what remains, so it may end earlier.
        std::vector<qint64> times;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            const FocusedText got = read(milliseconds(200));
            times.push_back(timer.elapsed());
            EXPECT_TRUE(got.text.empty()) << name(field) << " " << show(got);
            EXPECT_GE(times.back(), 90) << name(field) << ": it gave up at once";
            EXPECT_LE(times.back(), 350) << name(field) << ": it waited far past the budget";
        }
        std::sort(times.begin(), times.end());
        EXPECT_LE(times[1], 260) << name(field) << ": took " << times[0] << ", " << times[1] << ", "
                                 << times[2] << " ms";
        target.resume();
        // Answers again once it runs, whatever it had queued meanwhile.
        EXPECT_TRUE(waitFor([&] { return fromU16(read().text) == u"Faktura 12345679"_qs; }, 5000))
            << name(field);
    }
}

TEST_F(Reader, FindsTheFocusedFieldWithoutAFocusReport)
{
    const std::vector<Field> fields = {
        {Toolkit::Qt, "line"}, {Toolkit::Gtk, "entry"}, {Toolkit::Gtk, "view"}};
    for (const Field &field : fields) {
        reader.reset();
        // Focused before the reader existed: it never heard a report and must search.
        CaptureTarget target(field.toolkit, QString::fromLatin1(field.widget), u"IČ: [12345679]"_qs);
        ASSERT_TRUE(target.ready()) << name(field) << ": " << target.error().toStdString();
        reader = std::make_unique<AtspiFocusedTextReader>();
        const FocusedText got = read();
        EXPECT_EQ(fromU16(got.text), u"IČ: 12345679"_qs) << name(field) << " " << show(got);
        EXPECT_EQ(got.selStart, 4) << name(field);
        EXPECT_EQ(got.selEnd, 12) << name(field);
    }
}

TEST_F(Reader, FollowsTheProgramInFront)
{
    CaptureTarget qt(Toolkit::Qt, QStringLiteral("line"), u"Qt 1111|1111"_qs);
    ASSERT_TRUE(qt.ready()) << qt.error().toStdString();
    CaptureTarget gtk(Toolkit::Gtk, QStringLiteral("entry"), u"GTK 2222|2222"_qs);
    ASSERT_TRUE(gtk.ready()) << gtk.error().toStdString();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(qt.activate());
        EXPECT_EQ(fromU16(read().text), u"Qt 11111111"_qs) << "round " << round;
        ASSERT_TRUE(gtk.activate());
        EXPECT_EQ(fromU16(read().text), u"GTK 22222222"_qs) << "round " << round;
    }
}

TEST_F(Reader, OwnFieldsAreReadInProcess)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("capture-own-%1").arg(QCoreApplication::applicationPid()));
    auto *edit = new QLineEdit(u"Faktura 2018000123 zaplacena"_qs, &window);
    window.resize(300, 80);
    window.show();
    ASSERT_TRUE(activateOwnWindow(window));
    ASSERT_TRUE(waitFor([&] { return window.isActiveWindow(); }, 10000));
    edit->setFocus();
    edit->setSelection(8, 4);

    FocusedText got = read();
    EXPECT_EQ(fromU16(got.text), u"Faktura 2018000123 zaplacena"_qs) << show(got);
    EXPECT_EQ(got.selStart, 8);
    EXPECT_EQ(got.selEnd, 12);

    edit->setEchoMode(QLineEdit::Password);
    got = read();
    EXPECT_TRUE(got.text.empty()) << show(got);
}

// Whether the window the bus names in front belongs to the process pid.
bool reportedInFront(WindowActivations &activations, EventPump &pump, qint64 pid)
{
    pump.drain();
    AtspiAccessible *front = activations.front();
    if (!front)
        return false;
    GError *error = nullptr;
    const guint frontPid = atspi_accessible_get_process_id(front, &error);
    if (error)
        g_error_free(error);
    return frontPid == pid;
}

// Brings the target's window to the front so that its program reports it. A GTK program reports
// nothing before its accessibility bridge has heard from the registry that someone listens, two
// round trips after it joined the bus; openbox gives a new window the focus as it maps it, which
// may come first, and that activation is never reported. The window is reported once it comes to
// the front again, after another window, with the bridge listening.
bool bringToFrontReported(CaptureTarget &target, QWidget &other, WindowActivations &reports, EventPump &pump)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!activateOwnWindow(other) || !target.activate())
            return false;
        if (waitFor([&] { return reportedInFront(reports, pump, target.pid()); }, 5000))
            return true;
    }
    return false;
}

// On Wayland the window manager's active window is 0, or a stale X11 window of another program,
// while a Wayland window is in front; the programs' own activation reports still name it. Once a
// window that reports nothing (an X11 program off the bus) comes to the front after it, the GTK
// window's deactivation ends that and the window manager's answer counts again.
TEST_F(Reader, FollowsActivationReportsWhereTheWindowManagerNamesNoWindow)
{
    // The reports as the reader gets them, watched beside it until the end: when a listener of a
    // process goes, libatspi tells the registry that the process no longer listens to that kind of
    // report at all, and the programs stop sending it to the reader too.
    WindowActivations reports;
    EventPump pump;
    QWidget stale;   // a window of another program than the one in front: this test's own
    stale.setWindowTitle(QStringLiteral("capture-stale-%1").arg(QCoreApplication::applicationPid()));
    stale.resize(300, 80);
    stale.show();
    const auto staleId = static_cast<xcb_window_t>(stale.winId());
    CaptureTarget gtk(Toolkit::Gtk, QStringLiteral("entry"), u"GTK 2222|2222"_qs);
    ASSERT_TRUE(gtk.ready()) << gtk.error().toStdString();
    ASSERT_TRUE(bringToFrontReported(gtk, stale, reports, pump))
        << "the GTK program never reported its window in front";

    const struct {
        const char *what;
        xcb_window_t window;
    } properties[] = {{"no active window", XCB_NONE}, {"a stale window of another program", staleId}};
    for (const auto &p : properties) {
        ASSERT_EQ(overwriteActiveWindow(p.window), p.window) << p.what;
        // The reader heard the same report, over the same connection. Without the reports this
        // reads nothing, or this program's own window.
        const FocusedText got = read();
        EXPECT_EQ(fromU16(got.text), u"GTK 22222222"_qs) << p.what << " " << show(got);
        EXPECT_EQ(got.selStart, 8) << p.what;
    }

    QProcess other;
    ASSERT_TRUE(startXmessageInFront(other));
    ASSERT_FALSE(gtk.isActive());
    EXPECT_TRUE(waitFor([&] { return read(milliseconds(200)).text.empty(); }, 5000))
        << "still read: " << show(read());
    other.kill();
    other.waitForFinished();
}

// A program that leaves the bus while in front reports no deactivation: the window manager's
// answer counts again, here a window of this program, which is not on the bus.
TEST_F(Reader, AProgramThatLeftTheBusIsNoLongerInFront)
{
    {
        CaptureTarget gtk(Toolkit::Gtk, QStringLiteral("entry"), u"GTK 2222|2222"_qs);
        ASSERT_TRUE(gtk.ready()) << gtk.error().toStdString();
        ASSERT_EQ(fromU16(read().text), u"GTK 22222222"_qs);
    }   // killed, without a word
    QWidget window;
    window.setWindowTitle(QStringLiteral("capture-own-%1").arg(QCoreApplication::applicationPid()));
    auto *edit = new QLineEdit(u"Faktura 2018000123 zaplacena"_qs, &window);
    window.resize(300, 80);
    window.show();
    ASSERT_TRUE(activateOwnWindow(window));
    ASSERT_TRUE(waitFor([&] { return window.isActiveWindow(); }, 10000));
    edit->setFocus();
    EXPECT_TRUE(waitFor([&] { return fromU16(read().text) == u"Faktura 2018000123 zaplacena"_qs; }, 5000))
        << "read: " << show(read());
}

// Focus reports reach the reader while the program idles in its event loop, with Qt's GLib
// dispatcher and, run with QT_NO_GLIB=1, without it.
TEST_F(Reader, FocusReportsArriveWhileTheProgramIdles)
{
    EXPECT_EQ(reader->qtRunsGlib(), qEnvironmentVariableIsEmpty("QT_NO_GLIB"));
    FocusMemory memory;
    EventPump pump;
    const unsigned before = memory.reports();
    CaptureTarget target(Toolkit::Gtk, QStringLiteral("entry"), u"12345679|"_qs);
    ASSERT_TRUE(target.ready()) << target.error().toStdString();
    EXPECT_TRUE(waitFor([&] { return memory.reports() != before && memory.last(); }, 5000));
}

}   // namespace
