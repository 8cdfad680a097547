// Where the program's own windows land on a desktop of several monitors: the preview, the alert,
// the input box, the settings dialog and the error box on the primary monitor, wherever that one
// starts, as the window manager framed them. Registered to run in two-monitor sessions, one of them
// scaled (CMakeLists.txt); in the ordinary session the one monitor is the whole screen. The server
// speaks device pixels, the program Qt's logical ones.
#include "Display.h"
#include "Process.h"
#include "EventWait.h"
#include "../alert/ModalHook.h"
#include "../alert/Session.h"
#include "../alert/XProbe.h"

#include "app/ErrorDialog.h"
#include "app/TrayApplication.h"
#include "core/ErrorBox.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"
#include "resources/AppIcon.h"
#include "ui/DesktopAlert.h"
#include "ui/NumberInputBox.h"
#include "ui/PreviewWindow.h"
#include "ui/SettingsDialog.h"
#include "ui/viewer/WebEngineModule.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Monitor {
    QString name;
    QRect rect;
    bool primary = false;
};

// The monitors as the X server lists them (xrandr), not as the toolkit reports them.
std::vector<Monitor> serverMonitors()
{
    // " 0: *RIGHT 1024/270x768/203+1024+0  screen"
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*\d+: ([+*]*)(\S+) (\d+)/\d+x(\d+)/\d+\+(-?\d+)\+(-?\d+))"),
        QRegularExpression::MultilineOption);
    std::vector<Monitor> monitors;
    auto it = line.globalMatch(programOutput(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}));
    while (it.hasNext()) {
        const auto m = it.next();
        monitors.push_back({m.captured(2),
                            QRect(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(3).toInt(),
                                  m.captured(4).toInt()),
                            m.captured(1).contains('*')});
    }
    return monitors;
}

class MonitorPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        probe = std::make_unique<XProbe>();
        monitors = serverMonitors();
        ASSERT_FALSE(monitors.empty()) << "xrandr lists no monitor";
        for (const Monitor &m : monitors)
            if (m.primary || monitors.size() == 1)
                primary = m.rect;
        ASSERT_TRUE(primary.isValid()) << "no primary monitor";
        // The toolkit sees the same monitors; otherwise nothing below means anything.
        ASSERT_EQ(QGuiApplication::screens().size(), qsizetype(monitors.size()));
        dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), logicalOn(primary, primary));
        ErrorBox::setPresenter([this](const QString &m) { errors << m; });
    }
    void TearDown() override
    {
        ErrorBox::setPresenter({});
        QCoreApplication::processEvents();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    }
    // The work area the window manager gives on the monitor.
    QRect workAreaOn(const QRect &monitor) const
    {
        const QRect area = probe->workArea();
        return area.isValid() ? area.intersected(monitor) : monitor;
    }
    // Between the server's device pixels and the program's logical coordinates on a monitor (its
    // rectangle in device pixels): Qt keeps a monitor's top left corner and scales from there.
    QRect logicalOn(const QRect &monitor, const QRect &r) const
    {
        return QRect(monitor.topLeft() + (r.topLeft() - monitor.topLeft()) / dpr, r.size() / dpr);
    }
    QRect deviceOn(const QRect &monitor, const QRect &r) const
    {
        return QRect(monitor.topLeft() + (r.topLeft() - monitor.topLeft()) * dpr, r.size() * dpr);
    }
    QRect frameOf(WId window) const { return probe->geometry(probe->frameOf(xcb_window_t(window))); }
    // A monitor other than the primary one; the primary itself on a desktop of one.
    QRect otherMonitor() const
    {
        for (const Monitor &m : monitors)
            if (m.rect != primary)
                return m.rect;
        return primary;
    }
    // The window's frame lies on the monitor, its middle at most `slack` pixels off the area's.
    ::testing::AssertionResult centredOn(WId window, const QRect &monitor, const QRect &area, int slack) const
    {
        const QRect f = frameOf(window);
        const QPoint off = f.center() - area.center();
        const int allowed = qRound(slack * dpr);
        if (monitor.contains(f) && std::abs(off.x()) <= allowed && std::abs(off.y()) <= allowed)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "frame " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height()
               << ", its middle " << off.x() << "," << off.y() << " off the area's";
    }

    std::unique_ptr<XProbe> probe;
    std::vector<Monitor> monitors;
    QRect primary;
    qreal dpr = 1;
    QStringList errors;
};

TEST_F(MonitorPlaces, PreviewDocksAtThePrimaryMonitorsRightEdge)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[TForm4]\r\nEdit1_Text=27082440\r\nRadioGroup3_ItemIndex=0\r\n");
    }
    WebEngineModule::setFolders({dir.path()});
    TrayApplication form(createClipboardMonitor(), std::make_unique<HotKey>(createHotKeyBackend()),
                         [ini] { return ini; });
    form.startUp();
    form.showHelp();
    PreviewWindow *window = form.previewWindow();
    ASSERT_NE(window, nullptr);

    // 800 wide, 25 pixels free above, to the right and below, on the primary monitor's full height.
    const QRect monitor = logicalOn(primary, primary);
    const QRect expected =
        deviceOn(primary, QRect(monitor.right() + 1 - 825, monitor.top() + 25, 800, monitor.height() - 50));
    EXPECT_TRUE(waitFor([&] {
        return probe->viewable(xcb_window_t(window->winId())) && frameOf(window->winId()) == expected;
    })) << "frame at "
        << frameOf(window->winId()).x() << "," << frameOf(window->winId()).y() << " "
        << frameOf(window->winId()).width() << "x" << frameOf(window->winId()).height() << ", expected "
        << expected.x() << "," << expected.y();
}

TEST_F(MonitorPlaces, AlertShowsInThePrimaryMonitorsCorner)
{
    DesktopAlert alert(alertPicture());
    ASSERT_TRUE(xdotool({"mousemove", "0", "0"}));   // not over the corner: it would stay
    alert.setMessageText(QStringLiteral("Náhled faktury 2024000999 nebyl nalezen!"));
    alert.showAlert();
    ASSERT_TRUE(waitFor([&] { return probe->viewable(xcb_window_t(alert.winId())); }));
    const QRect area = logicalOn(primary, workAreaOn(primary));
    const QRect expected =
        deviceOn(primary, QRect(area.right() + 1 - 329, area.bottom() + 1 - 100, 329, 100));
    EXPECT_TRUE(waitFor([&] { return frameOf(alert.winId()) == expected; }))
        << "frame at " << frameOf(alert.winId()).x() << "," << frameOf(alert.winId()).y();
    alert.closeAlert();
}

TEST_F(MonitorPlaces, InputBoxOpensInTheMiddleOfThePrimaryMonitorThenOfTheOneItWasMovedTo)
{
    NumberInputBox box;
    const auto centredIn = [&](const QRect &area) {
        const QRect frame = frameOf(box.winId());
        return std::abs(frame.center().x() - area.center().x()) <= qRound(dpr) &&
               std::abs(frame.center().y() - area.center().y()) <= qRound(dpr);
    };
    const auto describe = [&] {
        const QRect f = frameOf(box.winId());
        const QRect q = box.frameGeometry();
        return QStringLiteral("frame %1,%2 %3x%4 (Qt: %5,%6 %7x%8)")
            .arg(f.x())
            .arg(f.y())
            .arg(f.width())
            .arg(f.height())
            .arg(q.x())
            .arg(q.y())
            .arg(q.width())
            .arg(q.height())
            .toStdString();
    };
    // The user's other monitor, when there is one.
    QRect other;
    for (const Monitor &m : monitors)
        if (m.rect != primary)
            other = m.rect;

    ModalHook first(&box, [&] {
        EXPECT_TRUE(waitFor(
            [&] { return probe->viewable(xcb_window_t(box.winId())) && centredIn(workAreaOn(primary)); },
            3000))
            << describe();
        if (other.isValid()) {
            // Dragged onto the other monitor by the user.
            ASSERT_TRUE(xdotool({"windowmove", QString::number(box.winId()), QString::number(other.x() + 40),
                                 QString::number(other.y() + 40)}));
            EXPECT_TRUE(waitFor(
                [&] {
                    return other.contains(frameOf(box.winId()).center()) &&
                           logicalOn(other, other).contains(box.frameGeometry().center());
                },
                2000));
        }
        box.done(NumberInputBox::kCancel);
    });
    box.ask(QStringLiteral("2024000999"));
    EXPECT_TRUE(first.ran());
    if (!other.isValid())
        return;

    ModalHook second(&box, [&] {
        EXPECT_TRUE(waitFor(
            [&] { return probe->viewable(xcb_window_t(box.winId())) && centredIn(workAreaOn(other)); }, 3000))
            << "on the monitor it was moved to: " << describe();
        box.done(NumberInputBox::kCancel);
    });
    box.ask(QStringLiteral("2024000999"));
    EXPECT_TRUE(second.ran());
}

TEST_F(MonitorPlaces, SettingsDialogOpensInTheMiddleOfThePrimaryMonitor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
    SettingsDialog dialog([ini] { return ini; }, [](std::uint16_t) {});
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        ModalHook hook(&dialog, [&] {
            // At the first opening the frame is not known yet: the client area is centred.
            EXPECT_TRUE(waitFor(
                [&] {
                    return probe->viewable(xcb_window_t(dialog.winId())) &&
                           centredOn(dialog.winId(), primary, primary, opening == 1 ? 30 : 1);
                },
                3000))
                << centredOn(dialog.winId(), primary, primary, opening == 1 ? 30 : 1).message();
            dialog.close();
        });
        dialog.openModal();
        EXPECT_TRUE(hook.ran());
    }
}

TEST_F(MonitorPlaces, ErrorBoxOpensInTheMiddleOfThePrimaryMonitorWhereverThePointerIs)
{
    // Qt's own choice for a box without a parent is the monitor under the pointer.
    const QPoint elsewhere = otherMonitor().center();
    ASSERT_TRUE(xdotool({"mousemove", QString::number(elsewhere.x()), QString::number(elsewhere.y())}));
    bool seen = false;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (seen || !box || !box->isVisible())
            return;
        seen = true;
        const WId id = box->winId();
        EXPECT_TRUE(waitFor(
            [&] {
                return probe->viewable(xcb_window_t(id)) && centredOn(id, primary, workAreaOn(primary), 30);
            },
            3000))
            << centredOn(id, primary, workAreaOn(primary), 30).message();
        box->done(QMessageBox::Ok);
    });
    look.start();
    showErrorDialog(QStringLiteral("Spojení s databází se nezdařilo"));
    EXPECT_TRUE(seen) << "no error box";
}

}   // namespace
