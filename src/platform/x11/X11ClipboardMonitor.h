#pragma once

#include "platform/ClipboardMonitor.h"
#include "platform/x11/SelectionReader.h"

#include <QMetaObject>
#include <QObject>

// The CLIPBOARD selection: its changes through QClipboard, whose change signal follows the
// selection's owner (XFixes); another program's text through SelectionReader. See README.md.
class X11ClipboardMonitor : public ClipboardMonitor {
public:
    X11ClipboardMonitor();
    ~X11ClipboardMonitor() override;

    void enable() override;
    void disable() override;
    bool enabled() const override { return enabled_; }

    bool hasText() const override;
    std::optional<std::u16string> offeredText() const override;
    std::u16string text() const override;
    void empty() override;

private:
    void changed();
    void giveUpForeignOwner();

    bool enabled_ = false;
    bool emptying_ = false;
    QMetaObject::Connection connection_;
    mutable SelectionReader reader_;
    QObject calls_;   // receiver of deferred calls; they die with it
};
