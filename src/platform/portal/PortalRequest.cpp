/*
 * Sends one method call to the portal and turns its later Response signal into one answered
 * signal. The constructor subscribes to the request path it predicts, then makes the call; if the
 * reply names another path, follow() moves the subscription there. A failed call and a Response
 * both end in finish(), which lets only the first through.
 */
#include "platform/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <atomic>

namespace {

QString nextToken()
{
    // Counted across the process, so requests open at the same time on one connection get
    // different paths.
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("mirvaklon%1").arg(++counter);
}

// The sender part of a request path: the unique name without ':' and with '.' as '_'.
QString senderPart(const QDBusConnection &bus)
{
    QString name = bus.baseService();
    if (name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    // A unique name of :1.42 gives 1_42.
    return name.replace(QLatin1Char('.'), QLatin1Char('_'));
}

}   // namespace

PortalRequest::PortalRequest(const QDBusConnection &bus, const QString &method, const QVariantList &arguments,
                             QVariantMap options, QObject *parent) :
    QObject(parent),
    bus_(bus)
{
    const QString token = nextToken();
    options.insert(QStringLiteral("handle_token"), token);
    // Subscribed before the call is sent, so a Response arriving ahead of the method's reply is
    // not missed.
    follow(QStringLiteral("%1/request/%2/%3").arg(Portal::kPath, senderPart(bus_), token));

    QDBusMessage call =
        QDBusMessage::createMethodCall(Portal::kService, Portal::kPath, Portal::kShortcuts, method);
    call.setArguments(QVariantList(arguments) << options);
    // The watcher is a child of this object, so deleting the request also drops the pending
    // callback.
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            finish(Portal::kOtherEnd, {});
            return;
        }
        if (reply.value().path() != path_)
            follow(reply.value().path());
    });
}

PortalRequest::~PortalRequest()
{
    if (!path_.isEmpty())
        bus_.disconnect(Portal::kService, path_, Portal::kRequest, QStringLiteral("Response"), this,
                        SLOT(onResponse(uint, QVariantMap)));
}

bool PortalRequest::follow(const QString &path)
{
    if (!path_.isEmpty())
        bus_.disconnect(Portal::kService, path_, Portal::kRequest, QStringLiteral("Response"), this,
                        SLOT(onResponse(uint, QVariantMap)));
    path_ = path;
    return bus_.connect(Portal::kService, path_, Portal::kRequest, QStringLiteral("Response"), this,
                        SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::onResponse(uint response, const QVariantMap &results)
{
    finish(response, results);
}

void PortalRequest::finish(uint response, const QVariantMap &results)
{
    if (done_)
        return;
    // Set before the emit, so a slot that leads back here cannot cause a second answer.
    done_ = true;
    emit answered(response, results);
}
