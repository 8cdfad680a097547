#include "CardPage.h"

#include <QDesktopServices>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace {

int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

// A window the page asked for: its first address goes to the desktop's browser, and it goes.
class OutsidePage : public QWebEnginePage {
public:
    explicit OutsidePage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (url.isValid() && !url.isEmpty())
            QDesktopServices::openUrl(url);
        deleteLater();
        return false;
    }
};

}   // namespace

CardPage::CardPage(QObject *parent) : QWebEnginePage(parent)
{
    // Qt 6.4 already rejects a certificate error and cancels a download nobody answers; saying so
    // here keeps both refusals should a later version change its mind.
    connect(this, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    // The profile is the engine's default one, shared by every card page: refuse once for all.
    static bool refusing = false;
    if (!refusing) {
        refusing = true;
        connect(profile(), &QWebEngineProfile::downloadRequested, profile(),
                [](QWebEngineDownloadRequest *download) { download->cancel(); });
    }
}

bool CardPage::sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

bool CardPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame || home_.isEmpty() || sameOrigin(url, home_))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    QDesktopServices::openUrl(url);
    return false;
}

QWebEnginePage *CardPage::createWindow(WebWindowType)
{
    return new OutsidePage(profile(), this);
}
