/*
 * Looks for the module in a list of folders, loads the first one that works and remembers the
 * outcome for the whole process. Failure is remembered like success, so setFolders() has to come
 * before the first plugin() call to affect the search. loaded() and errorString() only report what
 * that call left behind and start no loading themselves.
 */
#include "WebEngineModule.h"

#include "WebViewPlugin.h"
#include "core/ProgramFolder.h"
#include "platform/FontSelection.h"

#include <QFileInfo>
#include <QPluginLoader>

namespace {
struct State {
    QStringList folders;
    bool tried = false;
    WebViewPlugin *plugin = nullptr;
    QString error;
};

// Built on first use, so it is ready even for a call made during static initialisation.
State &state()
{
    static State s;
    return s;
}
}   // namespace

void WebEngineModule::setFolders(const QStringList &folders)
{
    state().folders = folders;
}

QStringList WebEngineModule::folders()
{
    if (!state().folders.isEmpty())
        return state().folders;
    const QString program = executableFolder();
    return {program + QStringLiteral("plugins/"), program};
}

WebViewPlugin *WebEngineModule::plugin()
{
    State &s = state();
    if (s.tried)
        return s.plugin;
    s.tried = true;
    // The engine looks fonts up in the current set, and its pages may be in any script.
    FontSelection::useAllFonts();
    QStringList problems;
    for (QString folder : folders()) {
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        const QString path = folder + QLatin1String(kFileName);
        // A folder without the module adds no message; only a file that exists and fails to load
        // does.
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: views made by it may live until the program ends.
        auto *loader = new QPluginLoader(path);
        if (auto *plugin = qobject_cast<WebViewPlugin *>(loader->instance())) {
            s.plugin = plugin;
            return plugin;
        }
        problems << loader->errorString();
        delete loader;
    }
    s.error = problems.isEmpty() ? QStringLiteral("%1 not found in %2")
                                       .arg(QLatin1String(kFileName), folders().join(QStringLiteral(", ")))
                                 : problems.join(QStringLiteral("; "));
    return nullptr;
}

bool WebEngineModule::loaded()
{
    return state().plugin != nullptr;
}

QString WebEngineModule::errorString()
{
    return state().error;
}
