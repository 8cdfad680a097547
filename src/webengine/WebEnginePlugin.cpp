#include "WebEnginePlugin.h"

#include "EngineView.h"

#include <QCoreApplication>

namespace QtWebEngineCore {
// Sets up the OpenGL context the engine shares with Qt. Made for a call after the application
// object exists, which is where a module loaded on first use stands; the public entry points
// want it before, in main().
void initialize();
}   // namespace QtWebEngineCore

WebView *WebEnginePlugin::createView(QWidget *parent)
{
    if (!initialized_) {
        QtWebEngineCore::initialize();
        initialized_ = true;
    }
    return new EngineView(parent);
}
