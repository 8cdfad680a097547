#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Without a display the tests skip; listing them must still work.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // This program reads others; its own widgets stay off the bus as a user's program would.
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
