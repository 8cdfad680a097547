/*
 * Creates the shared QApplication on the first call and deletes it through a GoogleTest
 * environment once the tests have run.
 */
#include "QtTestApp.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

QApplication *app = nullptr;

class AppEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete app;
        app = nullptr;
    }
};

const auto *environment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace

QApplication &testApp()
{
    if (!app) {
        // QApplication keeps referring to argc and argv, so they must outlive this call.
        static int argc = 1;
        static char name[] = "test_resources";
        static char *argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
    }
    return *app;
}
