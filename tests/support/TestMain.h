#pragma once

// The test programs with Qt share one main (TestMain.cpp): it makes the application object and
// runs the tests. Which application a test program gets is chosen where it is built:
//   mv_add_test(... MAIN widgets)    QApplication on the session's display, offscreen without one
//   mv_add_test(... MAIN offscreen)  QApplication on the offscreen platform, display or not
//   mv_add_test(... MAIN x11)        QGuiApplication on xcb, offscreen without a display
// Without MAIN a test program has GoogleTest's own main and no application.

// A step the main runs before it makes the application object, for what Qt reads only once at
// its start (environment variables of its platform and accessibility plugins). At namespace scope:
//   const BeforeApplication offTheBus([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
class BeforeApplication {
public:
    explicit BeforeApplication(void (*step)());
};
