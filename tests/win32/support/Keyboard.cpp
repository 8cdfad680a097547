/*
 * Turns virtual key codes into keyboard events and passes each batch to SendInput in one call, so
 * other input cannot fall between its events.
 */
#include "support/Keyboard.h"

#include <windows.h>

namespace Keyboard {

namespace {

INPUT key(unsigned short virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

void send(std::vector<INPUT> inputs)
{
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}   // namespace

void press(const std::vector<unsigned short> &virtualKeys)
{
    std::vector<INPUT> inputs;
    for (unsigned short vk : virtualKeys)
        inputs.push_back(key(vk, false));
    // Ctrl and C give Ctrl down, C down, C up, Ctrl up, so the modifier is held throughout.
    for (auto it = virtualKeys.rbegin(); it != virtualKeys.rend(); ++it)
        inputs.push_back(key(*it, true));
    send(inputs);
}

void releaseModifiers()
{
    send({key(VK_SHIFT, true), key(VK_CONTROL, true), key(VK_MENU, true)});
}

}   // namespace Keyboard
