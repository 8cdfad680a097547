#include "EngineView.h"

#include "CardPage.h"

#include <QUrl>
#include <QWebEngineSettings>

EngineView::EngineView(QWidget *parent) : QWebEngineView(parent), page_(new CardPage(this))
{
    setPage(page_);
    // A card page may embed a PDF; the engine shows PDFs only with plugins on.
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (loadFinished_)
            loadFinished_(ok);
    });
}

void EngineView::navigate(const QString &address)
{
    // The address is used as given; the tolerant parse only encodes what a URL cannot hold.
    const QUrl url(address, QUrl::TolerantMode);
    page_->setHome(url);
    load(url);
}

void EngineView::setLoadFinished(std::function<void(bool ok)> callback)
{
    loadFinished_ = std::move(callback);
}
