#pragma once

#include "platform/HotKey.h"
#include "platform/portal/PortalShortcuts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class PortalRequest;

// The hot key through the desktop portal's GlobalShortcuts interface, for Wayland desktops whose
// portal offers it (KDE Plasma): a session of our own, the combination bound in it as the
// preferred trigger, each Activated signal of our shortcut a press. The portal answers later, and
// may ask the user first: grab() starts the binding and counts as granted until the portal
// answers (onGrantChanged: true once the desktop gave the shortcut keys, false when it refused or
// could give none). See README.md.
class PortalHotKeyBackend : public QObject, public HotKeyBackend {
    Q_OBJECT
public:
    // Whether the session bus has a portal that offers global shortcuts (asked once, briefly).
    static bool available(const QDBusConnection &bus = QDBusConnection::sessionBus());

    // name: what the desktop files our shortcuts under (Plasma: the component in its shortcut
    // settings); two backends of one name share their shortcuts.
    explicit PortalHotKeyBackend(const QString &name = QStringLiteral("mirvaklon"),
                                 const QDBusConnection &bus = QDBusConnection::sessionBus());
    ~PortalHotKeyBackend() override;

    bool grab(std::uint16_t code) override;
    void ungrab() override;

    // The shortcut's id in our session, one per combination: a desktop keeps the keys it once
    // gave an id (Plasma does, across sessions), so a newly recorded combination needs a new id.
    QString shortcutId() const;

private slots:
    void onActivated(const QDBusMessage &signal);

private:
    void createSession();
    void sessionCreated(uint response, const QVariantMap &results);
    void shortcutsBound(uint response, const QVariantMap &results);
    PortalShortcutList shortcuts() const;
    void granted(bool yes);
    void closeSession();

    QString name_;
    QDBusConnection bus_;
    std::uint16_t code_ = 0;
    unsigned generation_ = 0;   // changes with every grab() and ungrab()
    QPointer<QDBusPendingCallWatcher> closing_;   // our last session's Close, until answered
    QPointer<PortalRequest> request_;
    QString session_;   // our session's object path, empty while none is open
    QObject calls_;   // receiver of deferred calls; they die with it
};
