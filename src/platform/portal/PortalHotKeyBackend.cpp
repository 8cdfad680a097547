#include "platform/portal/PortalHotKeyBackend.h"

#include "platform/portal/PortalRequest.h"
#include "platform/portal/PortalShortcuts.h"
#include "platform/portal/PortalTrigger.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <optional>

namespace {
// The portal is a local service; a longer silence means there is none to speak of.
constexpr int kVersionTimeoutMs = 2000;
const QString kDescription = QStringLiteral("TarVel náhledy: náhled dokladu v poli s kurzorem");

QString sessionPathOf(const QVariantMap &results)
{
    const QVariant value = results.value(QStringLiteral("session_handle"));
    // A string in the first version of the interface, an object path in later ones.
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// What an answer says of our shortcut: nothing when it does not list it, else the keys the
// desktop gave it (empty when it could give none: another program holds them).
std::optional<QString> triggerOf(const QVariantMap &results, const QString &id)
{
    const QVariant value = results.value(QStringLiteral("shortcuts"));
    PortalShortcutList list;
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        value.value<QDBusArgument>() >> list;
    else
        list = value.value<PortalShortcutList>();
    for (const PortalShortcut &shortcut : list)
        if (shortcut.id == id)
            return shortcut.properties.value(QStringLiteral("trigger_description")).toString();
    return std::nullopt;
}

}   // namespace

bool PortalHotKeyBackend::available(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(Portal::kService, Portal::kPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << Portal::kShortcuts << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, kVersionTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt() >= 1;
}

PortalHotKeyBackend::PortalHotKeyBackend(const QString &name, const QDBusConnection &bus) :
    name_(name), bus_(bus)
{
    // It becomes an element of the session's object path: letters, digits and '_' only.
    for (QChar &c : name_)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = QLatin1Char('_');
    registerPortalShortcutTypes();
    // The whole message, not typed arguments: the portal's timestamp and options are not ours to
    // check, and a slot's types that differ from them would lose the connection.
    bus_.connect(Portal::kService, Portal::kPath, Portal::kShortcuts, QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusMessage)));
}

PortalHotKeyBackend::~PortalHotKeyBackend()
{
    bus_.disconnect(Portal::kService, Portal::kPath, Portal::kShortcuts, QStringLiteral("Activated"), this,
                    SLOT(onActivated(QDBusMessage)));
    ungrab();
}

// A session per grab: the first version of the interface binds a session's shortcuts once.
bool PortalHotKeyBackend::grab(std::uint16_t code)
{
    ungrab();
    if (!bus_.isConnected())
        return false;
    code_ = code;
    ++generation_;
    createSession();
    return true;
}

// Our name is the session's path: a session under it must be gone before the next one opens.
void PortalHotKeyBackend::createSession()
{
    if (closing_ && !closing_->isFinished()) {
        connect(closing_, &QDBusPendingCallWatcher::finished, this, [this, generation = generation_] {
            if (generation == generation_)
                createSession();
        });
        return;
    }
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), name_);
    // Plasma 5.27 takes the shortcuts here, and its BindShortcuts only opens the system settings.
    options.insert(QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts()));
    request_ = new PortalRequest(bus_, QStringLiteral("CreateSession"), {}, options, this);
    connect(request_, &PortalRequest::answered, this,
            [this](uint response, const QVariantMap &results) { sessionCreated(response, results); });
}

void PortalHotKeyBackend::ungrab()
{
    ++generation_;
    if (request_) {   // a late answer of an abandoned request is not heard
        request_->disconnect(this);
        request_->deleteLater();
        request_ = nullptr;
    }
    closeSession();
}

void PortalHotKeyBackend::sessionCreated(uint response, const QVariantMap &results)
{
    request_->deleteLater();
    session_ = response == 0 ? sessionPathOf(results) : QString();
    if (session_.isEmpty()) {
        granted(false);
        return;
    }
    // Bound at its creation (Plasma 5.27): granted when the desktop gave it keys.
    if (const auto trigger = triggerOf(results, shortcutId())) {
        granted(!trigger->isEmpty());
        return;
    }
    request_ = new PortalRequest(
        bus_, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts()), QString()}, {},
        this);
    connect(request_, &PortalRequest::answered, this,
            [this](uint response, const QVariantMap &results) { shortcutsBound(response, results); });
}

void PortalHotKeyBackend::shortcutsBound(uint response, const QVariantMap &results)
{
    request_->deleteLater();
    const auto trigger = triggerOf(results, shortcutId());
    granted(response == 0 && trigger && !trigger->isEmpty());
}

PortalShortcutList PortalHotKeyBackend::shortcuts() const
{
    QVariantMap properties;
    properties.insert(QStringLiteral("description"), kDescription);
    const QString trigger = portalTrigger(code_);
    if (!trigger.isEmpty())
        properties.insert(QStringLiteral("preferred_trigger"), trigger);
    return {{shortcutId(), properties}};
}

QString PortalHotKeyBackend::shortcutId() const
{
    return QStringLiteral("hotkey-%1").arg(code_);
}

void PortalHotKeyBackend::granted(bool yes)
{
    if (!yes)
        closeSession();
    if (onGrantChanged)
        onGrantChanged(yes);
}

void PortalHotKeyBackend::closeSession()
{
    if (session_.isEmpty())
        return;
    const QDBusPendingCall call = bus_.asyncCall(QDBusMessage::createMethodCall(
        Portal::kService, session_, Portal::kSession, QStringLiteral("Close")));
    session_.clear();
    delete closing_;
    closing_ = new QDBusPendingCallWatcher(call, this);
}

void PortalHotKeyBackend::onActivated(const QDBusMessage &signal)
{
    const QVariantList arguments = signal.arguments();
    if (arguments.size() < 2 || session_.isEmpty())
        return;
    const QDBusObjectPath session = arguments.at(0).value<QDBusObjectPath>();
    if (session.path() != session_ || arguments.at(1).toString() != shortcutId())
        return;
    // Posted: the program's handler may open modal dialogs.
    QMetaObject::invokeMethod(
        &calls_,
        [this, session = session_] {
            if (session == session_ && onPressed)
                onPressed();
        },
        Qt::QueuedConnection);
}
