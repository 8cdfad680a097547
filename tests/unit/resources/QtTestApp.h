#pragma once

class QApplication;

// The one QApplication of the test program, on the offscreen platform; made on first use,
// destroyed when the tests end.
QApplication &testApp();
