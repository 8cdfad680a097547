// Changes the clipboard as another program would, then ends:
//   clip_writer unicode <text>   CF_UNICODETEXT
//   clip_writer ansi <text>      CF_TEXT only (the system offers the Unicode form itself)
//   clip_writer bitmap           a 1x1 CF_DIB picture and nothing else
//   clip_writer hold             opens the clipboard and keeps it open until stdin ends
// Prints "done" or "held"; exit code 1 when the clipboard could not be changed.
#include "helpers/HelperIo.h"
#include "platform/win32/SystemText.h"

#include <cstring>

namespace {

HGLOBAL copyToGlobal(const void *data, std::size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    return block;
}

bool put(UINT format, const void *data, std::size_t size)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    const bool ok = SetClipboardData(format, copyToGlobal(data, size)) != nullptr;
    CloseClipboard();
    return ok;
}

}   // namespace

int main()
{
    const auto args = HelperIo::arguments();
    if (args.empty())
        return 2;
    const std::wstring mode = args[0];
    const std::wstring text = args.size() > 1 ? args[1] : L"";
    bool ok = false;
    if (mode == L"unicode") {
        ok = put(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    } else if (mode == L"ansi") {
        const std::string ansi = SystemText::toUtf8(text);   // ASCII texts only: the same bytes
        ok = put(CF_TEXT, ansi.c_str(), ansi.size() + 1);
    } else if (mode == L"bitmap") {
        struct {
            BITMAPINFOHEADER header;
            DWORD pixel;
        } dib{};
        dib.header.biSize = sizeof(BITMAPINFOHEADER);
        dib.header.biWidth = 1;
        dib.header.biHeight = 1;
        dib.header.biPlanes = 1;
        dib.header.biBitCount = 32;
        dib.header.biCompression = BI_RGB;
        dib.pixel = 0x00FF8000;
        ok = put(CF_DIB, &dib, sizeof dib);
    } else if (mode == L"hold") {
        if (!OpenClipboard(nullptr))
            return 1;
        HelperIo::say("held");
        char c;
        DWORD got;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got == 1) {
        }
        CloseClipboard();
        return 0;
    } else {
        return 2;
    }
    HelperIo::say(ok ? "done" : "failed");
    return ok ? 0 : 1;
}
