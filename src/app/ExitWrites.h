#pragma once

#include <functional>

// The settings still due when the program is ended by exit() from inside its event loop.
// Qt's X11 plugin does exactly that when the connection to the X server breaks (the server ends
// at logout before the session's signals come): it prints "The X11 connection broke" and calls
// exit(1). No end step after the loop runs then and no quit signal is emitted; only the C
// library's exit handlers do. One is registered here and, while an instance is armed, calls write
// on the thread that made it.
//
// Why that is sound enough: exit() unwinds no stack, so the main form, its dialogs and the
// application object are all still there; handlers run in the reverse order of registration, so
// whatever Qt set up before this instance was made is not yet torn down. The write is kept to
// plain file access (the settings writer's temporary file renamed over the old one, so the file
// stays whole whatever happens), shows nothing (a window would need the lost display) and throws
// nothing. On any other thread, or once disarmed (the normal end has done its steps), the handler
// does nothing.
class ExitWrites {
public:
    explicit ExitWrites(std::function<void()> write);
    ~ExitWrites();
    ExitWrites(const ExitWrites &) = delete;
    ExitWrites &operator=(const ExitWrites &) = delete;

    // The normal end has written what was due.
    void disarm();

private:
    static void atExit();
};
