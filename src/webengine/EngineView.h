#pragma once

#include "ui/viewer/WebViewPlugin.h"

#include <QWebEngineView>

class CardPage;

// A web page in Qt WebEngine, as the viewer's WebView; the page stays on the origin it was sent to
// (CardPage).
class EngineView : public QWebEngineView, public WebView {
    Q_OBJECT
public:
    explicit EngineView(QWidget *parent);

    QWidget *widget() override { return this; }
    void navigate(const QString &address) override;
    void setLoadFinished(std::function<void(bool ok)> callback) override;

private:
    CardPage *page_;
    std::function<void(bool)> loadFinished_;
};
