// Brings up the session's desktop and ends. Wine starts its desktop process on first use with the
// output of the program that used it; scripts/test-win32.sh runs this once with its output
// silenced, so no test's output pipe is held open by the desktop (ctest would wait for it).
#include <windows.h>

int main()
{
    return GetDesktopWindow() ? 0 : 1;
}
