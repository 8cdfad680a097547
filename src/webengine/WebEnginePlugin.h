/*
 * Creates web views for the program behind the WebViewPlugin interface, setting the engine up
 * before the first one.
 */
#pragma once

#include "ui/viewer/WebViewPlugin.h"

#include <QObject>

// The entry of the browser-engine module.
class WebEnginePlugin : public QObject, public WebViewPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebViewPlugin_iid)
    Q_INTERFACES(WebViewPlugin)
public:
    WebView *createView(QWidget *parent) override;

private:
    bool initialized_ = false;
};
