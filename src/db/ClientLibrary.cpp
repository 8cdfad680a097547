#include "ClientLibrary.h"

#include "core/AppError.h"

#include <dlfcn.h>

namespace {

// The library's soname, as the build found it.
constexpr const char *kLibrary = MV_MARIADB_SONAME;

ClientLibrary load()
{
    // Never unloaded: the client keeps state of its own for the life of the process.
    void *handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw AppError(QStringLiteral("Cannot load the database client library: %1")
                           .arg(QString::fromLocal8Bit(dlerror())));
    ClientLibrary library;
    const char *missing = nullptr;
    auto find = [&](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function && !missing)
            missing = name;
    };
#define MV_CLIENT_FIND(name) find(library.name, #name);
    MV_CLIENT_FUNCTIONS(MV_CLIENT_FIND)
#undef MV_CLIENT_FIND
    if (missing)
        throw AppError(QStringLiteral("The database client library %1 has no %2")
                           .arg(QString::fromLatin1(kLibrary), QString::fromLatin1(missing)));
    return library;
}

}   // namespace

const ClientLibrary &clientLibrary()
{
    // An exception leaves it unset, and the next call tries again.
    static const ClientLibrary library = load();
    return library;
}
