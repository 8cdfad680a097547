#include "platform/win32/Win32SingleInstance.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The shared block: who announced which window.
struct Announcement {
    volatile LONG64 window;
    volatile LONG processId;
};

std::wstring modulePath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 2);   // long paths (\\?\...) are cut silently otherwise
    }
}

// Letter case, locale-independent: two spellings of one path give one entry.
std::wstring lowerCase(const std::wstring &text)
{
    if (text.empty())
        return text;
    const int size = static_cast<int>(text.size());
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.data(), size, nullptr, 0,
                                nullptr, nullptr, 0);
    if (n <= 0)
        return text;
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.data(), size, out.data(), n, nullptr, nullptr,
                  0);
    return out;
}

// The logon session of our token. Local\ already parts terminal sessions; this parts logons that
// share one (a program started as another user), so only instances of our own logon count.
std::wstring logon()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return L"";
    TOKEN_STATISTICS statistics{};
    DWORD size = 0;
    const bool known = GetTokenInformation(token, TokenStatistics, &statistics, sizeof statistics, &size);
    CloseHandle(token);
    if (!known)
        return L"";
    wchar_t text[32];
    std::swprintf(text, 32, L"%08lx%08lx", static_cast<unsigned long>(statistics.AuthenticationId.HighPart),
                  static_cast<unsigned long>(statistics.AuthenticationId.LowPart));
    return text;
}

// Object names have a length limit and no backslash outside the namespace: a hash fits.
std::uint64_t fnv1a(const std::wstring &text)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (wchar_t unit : text) {
        for (int shift = 0; shift < 16; shift += 8) {
            hash ^= (static_cast<std::uint16_t>(unit) >> shift) & 0xFF;
            hash *= 1099511628211ULL;
        }
    }
    return hash;
}

}   // namespace

Win32SingleInstance::~Win32SingleInstance()
{
    if (shared_)
        CloseHandle(shared_);
    if (mutex_)
        CloseHandle(mutex_);
}

std::wstring Win32SingleInstance::entryName(const std::wstring &executablePath)
{
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\mirvaklon-%016llx",
                  static_cast<unsigned long long>(fnv1a(lowerCase(executablePath) + L'\n' + logon())));
    return name;
}

bool Win32SingleInstance::acquire()
{
    return acquire(modulePath());
}

bool Win32SingleInstance::acquire(const std::wstring &executablePath)
{
    if (mutex_)
        return true;
    name_ = entryName(executablePath);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name_.c_str());
    const DWORD error = GetLastError();
    if (!mutex)
        // Access denied: the name exists under another account's rights, so another instance
        // has it. Anything else: no entry possible, and better a second instance than none.
        return error != ERROR_ACCESS_DENIED;
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    mutex_ = mutex;
    return true;
}

void Win32SingleInstance::announceWindow(HWND window)
{
    if (!mutex_)
        return;
    if (!shared_) {
        shared_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Announcement),
                                     (name_ + L"-window").c_str());
        if (!shared_)
            return;
    }
    auto *block =
        static_cast<Announcement *>(MapViewOfFile(shared_, FILE_MAP_WRITE, 0, 0, sizeof(Announcement)));
    if (!block)
        return;
    InterlockedExchange(&block->processId, static_cast<LONG>(GetCurrentProcessId()));
    InterlockedExchange64(&block->window, static_cast<LONG64>(reinterpret_cast<std::intptr_t>(window)));
    UnmapViewOfFile(block);
}

bool Win32SingleInstance::activateFirst()
{
    if (name_.empty())
        return false;
    HANDLE shared = OpenFileMappingW(FILE_MAP_READ, FALSE, (name_ + L"-window").c_str());
    if (!shared)
        return false;
    HWND window = nullptr;
    DWORD processId = 0;
    if (const auto *block = static_cast<const Announcement *>(
            MapViewOfFile(shared, FILE_MAP_READ, 0, 0, sizeof(Announcement)))) {
        window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(block->window));
        processId = static_cast<DWORD>(block->processId);
        UnmapViewOfFile(block);
    }
    CloseHandle(shared);

    // Handles are reused: the window must still belong to the process that announced it.
    DWORD owner = 0;
    if (!window || !IsWindow(window) || !GetWindowThreadProcessId(window, &owner) || owner != processId)
        return false;
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    return true;
}
