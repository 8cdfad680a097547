#include "WebEnginePlugin.h"

#include "EngineView.h"

WebView *WebEnginePlugin::createView(QWidget *parent)
{
    return new EngineView(parent);
}
