#pragma once

#include <QUrl>
#include <QWebEnginePage>

// The card page's web page, kept on the origin of the address it was sent to (the vendor's web
// scripts): the page may run its scripts, but a link or a script that leads the window to another
// origin, and any new window, opens in the desktop's browser instead; downloads are refused, and
// so is a server whose certificate does not hold (the engine then shows its own error page).
class CardPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit CardPage(QObject *parent);

    // The origin the page stays on: that of the address the viewer navigates to.
    void setHome(const QUrl &address) { home_ = address; }

    // Scheme, host and port alike (a missing port is the scheme's own).
    static bool sameOrigin(const QUrl &a, const QUrl &b);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    QUrl home_;
};
