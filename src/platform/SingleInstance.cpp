#include "platform/SingleInstance.h"

#include <QString>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The entry is an flock on a lock file named after the scope: the kernel drops the lock when
// the process ends in any way, so a crash leaves nothing behind. The file itself stays; removing
// it on exit would race with a start that has just opened it.

namespace {

// The kernel's audit session (one per login), unset (-1) when no login service assigned one.
std::string kernelSession()
{
    std::FILE *f = std::fopen("/proc/self/sessionid", "re");
    if (!f)
        return {};
    unsigned long long id = 0;
    const bool read = std::fscanf(f, "%llu", &id) == 1;
    std::fclose(f);
    if (!read || id == 4294967295ULL)
        return {};
    return std::to_string(id);
}

// ":0.0" and ":0" name the same display; the screen number does not make another logon.
std::string displayWithoutScreen(std::string display)
{
    const auto colon = display.rfind(':');
    if (colon != std::string::npos) {
        const auto dot = display.find('.', colon);
        if (dot != std::string::npos)
            display.erase(dot);
    }
    return display;
}

// The logon: the kernel's session when there is one, else the desktop session, else the
// user's X display (a forwarded or second display counts as another logon). Always with the
// user, so two users never share an entry.
std::string logon()
{
    std::string scope = "uid " + std::to_string(getuid());
    if (const std::string session = kernelSession(); !session.empty())
        return scope + " session " + session;
    if (const char *xdg = std::getenv("XDG_SESSION_ID"); xdg && *xdg)
        return scope + " xdg " + xdg;
    const char *display = std::getenv("DISPLAY");
    return scope + " display " + displayWithoutScreen(display ? display : "");
}

std::string canonicalPath(const std::string &path)
{
    if (char *resolved = realpath(path.c_str(), nullptr)) {
        std::string result(resolved);
        std::free(resolved);
        return result;
    }
    if (!path.empty() && path.front() != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            return std::string(cwd) + '/' + path;
    }
    return path;
}

std::uint64_t fnv1a(const std::string &text)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// A folder only the user can write: the runtime folder, else one of the user's own under /tmp,
// made 0700 and checked to be the user's (another user may have made it first: then none).
std::string lockFolder()
{
    struct stat st {};
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return runtime;
    const std::string own = "/tmp/mirvaklon-" + std::to_string(getuid());
    mkdir(own.c_str(), 0700);
    if (lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return own;
}

}   // namespace

bool SingleInstance::acquire(const std::string &executablePath)
{
    if (fd_ >= 0)
        return true;

    // Letter case does not tell two executables apart; Unicode-aware and locale-independent.
    const std::string path = QString::fromStdString(canonicalPath(executablePath)).toLower().toStdString();
    const std::string scope = path + '\n' + logon();

    char name[64];
    std::snprintf(name, sizeof name, "/mirvaklon-%016llx.lock",
                  static_cast<unsigned long long>(fnv1a(scope)));
    const std::string folder = lockFolder();
    if (folder.empty())
        return true;   // no place for the entry: better a second instance than none
    const std::string lockPath = folder + name;
    channelPath_ = lockPath.substr(0, lockPath.size() - 5) + ".sock";

    // Close-on-exec: a viewer this program starts must not keep the entry after we end.
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    // A lock file another user made is never obeyed: they could keep the program from starting.
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_uid != getuid()) {
        close(fd);
        return true;
    }
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return !held;
    }
    fd_ = fd;
    return true;
}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        close(fd_);
}
