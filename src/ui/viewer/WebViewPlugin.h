#pragma once

#include <QtPlugin>
#include <functional>

class QString;
class QWidget;

// The browser engine lives in a module of its own, loaded on first use, so that the program
// never maps it unless a web page is shown. The interfaces are abstract and header-only: the
// module needs no symbol of the executable.

// One web view: a widget owned by the parent it was created with; this object lives as long as
// that widget.
class WebView {
public:
    virtual ~WebView() = default;
    virtual QWidget *widget() = 0;
    // Starts loading the address (an http or https address, as given).
    virtual void navigate(const QString &address) = 0;
    // Called with the outcome of every load that ends.
    virtual void setLoadFinished(std::function<void(bool ok)> callback) = 0;
};

class WebViewPlugin {
public:
    virtual ~WebViewPlugin() = default;
    virtual WebView *createView(QWidget *parent) = 0;
};

#define WebViewPlugin_iid "cz.tarvel.mirvaklon.WebViewPlugin/1"
Q_DECLARE_INTERFACE(WebViewPlugin, WebViewPlugin_iid)
