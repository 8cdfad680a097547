#pragma once

#include <QTimer>
#include <functional>

class QWidget;

// Runs test code inside a dialog's modal loop: once the loop runs (deeper than where the hook
// was made) and the dialog is shown. A modal opening blocks its caller, so the code that acts
// on the open dialog has to come from the loop itself.
class ModalHook {
public:
    ModalHook(QWidget *dialog, std::function<void()> during);

    bool ran() const { return ran_; }

private:
    QTimer timer_;
    bool ran_ = false;
};
