#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// One call of a desktop portal method that answers later through the Response signal of a
// Request object. The request's path follows from our bus name and the handle token we choose,
// so the signal is subscribed to before the call (the answer may come before the call returns);
// a portal that hands back another path is followed there.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    // Calls method of the GlobalShortcuts interface with arguments, then an options map holding
    // options and the handle token.
    PortalRequest(const QDBusConnection &bus, const QString &method, const QVariantList &arguments,
                  QVariantMap options, QObject *parent);
    ~PortalRequest() override;

signals:
    // Exactly once: 0 success, 1 cancelled by the user, 2 any other end (the call's own error too).
    void answered(uint response, const QVariantMap &results);

private slots:
    void onResponse(uint response, const QVariantMap &results);

private:
    bool follow(const QString &path);
    void finish(uint response, const QVariantMap &results);

    QDBusConnection bus_;
    QString path_;
    bool done_ = false;
};

// The portal's service, object path and interfaces.
namespace Portal {
inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
inline const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
inline const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
constexpr uint kOtherEnd = 2;
}   // namespace Portal
