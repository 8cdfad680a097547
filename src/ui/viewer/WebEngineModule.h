#pragma once

#include <QString>
#include <QStringList>

class WebViewPlugin;

// The browser-engine module (plugins/libmirvaklon_web.so beside the program), loaded on first
// use and kept for the rest of the run.
class WebEngineModule {
public:
    static constexpr const char *kFileName = "libmirvaklon_web.so";

    // The module's entry, or nullptr when it cannot be loaded (errorString() says why).
    static WebViewPlugin *plugin();
    static bool loaded();
    static QString errorString();

    // Where the module is looked for, in order: by default the program folder's "plugins"
    // subfolder, then the program folder. Tests run from other folders and point here.
    static void setFolders(const QStringList &folders);
    static QStringList folders();
};
