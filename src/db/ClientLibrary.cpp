#include "ClientLibrary.h"

#include "core/AppError.h"

#include <dlfcn.h>
#include <openssl/crypto.h>

namespace {

// The library's soname, as the build found it.
constexpr const char *kLibrary = MV_MARIADB_SONAME;

// The client library starts OpenSSL when it starts itself, whether a connection uses TLS or not,
// and asks it for the lot: every cipher and digest entered in OpenSSL's name tables and the
// system's OpenSSL configuration read. That touches some 1.6 MB of OpenSSL in a process that never
// speaks TLS to its databases (no connection option asks for it). Each of those steps runs once
// per process; starting OpenSSL first without them leaves the client's own start nothing to do
// there. Ciphers and digests are still found by what the client calls (EVP_sha1() and the like
// need no name table), and the password exchange works as before.
void startOpenSslLean(void *client)
{
    using Init = int (*)(uint64_t, const OPENSSL_INIT_SETTINGS *);
    // Looked up through the client: a build of it without OpenSSL has none, and needs nothing.
    const auto init = reinterpret_cast<Init>(dlsym(client, "OPENSSL_init_crypto"));
    if (init)
        init(OPENSSL_INIT_NO_ADD_ALL_CIPHERS | OPENSSL_INIT_NO_ADD_ALL_DIGESTS | OPENSSL_INIT_NO_LOAD_CONFIG,
             nullptr);
}

ClientLibrary load()
{
    // Never unloaded: the client keeps state of its own for the life of the process.
    void *handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw AppError(QStringLiteral("Cannot load the database client library: %1")
                           .arg(QString::fromLocal8Bit(dlerror())));
    startOpenSslLean(handle);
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
