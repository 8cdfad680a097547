// The main of the test programs with Qt. Built once per kind of application (see TestMain.h):
// MV_TEST_MAIN_WIDGETS, MV_TEST_MAIN_OFFSCREEN or MV_TEST_MAIN_X11.
#include "TestMain.h"

#include <gtest/gtest.h>
#include <vector>

#if defined(MV_TEST_MAIN_X11)
#include <QGuiApplication>
using Application = QGuiApplication;
#elif defined(MV_TEST_MAIN_WIDGETS) || defined(MV_TEST_MAIN_OFFSCREEN)
#include <QApplication>
using Application = QApplication;
#else
#error "say which application the test main makes"
#endif

namespace {

std::vector<void (*)()> &stepsBeforeApplication()
{
    static std::vector<void (*)()> steps;
    return steps;
}

void choosePlatform()
{
#if defined(MV_TEST_MAIN_OFFSCREEN)
    // Widgets without a display, so these tests run anywhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
#else
    // Without a display the tests skip; listing them must still work.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(MV_TEST_MAIN_X11)
    // The X11 backends are under test; another platform plugin would leave them idle.
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
#endif
}

}   // namespace

BeforeApplication::BeforeApplication(void (*step)())
{
    stepsBeforeApplication().push_back(step);
}

int main(int argc, char **argv)
{
    choosePlatform();
    for (void (*step)() : stepsBeforeApplication())
        step();
    Application app(argc, argv);
    // Windows of the tests come and go; none of them is the program's last.
    Application::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
