#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;

// What a later start of the program asks of the running instance: act as on the hot key, open the
// settings dialog, end. For desktops where neither the hot key nor the tray reaches the program
// (a shortcut of the desktop runs "mirvaklon --activate" instead).
enum class InstanceCommand { Activate, Settings, Quit };

// The command-line argument of each ("--activate", "--settings", "--quit") and back; nothing for
// any other text.
std::string argumentOf(InstanceCommand command);
std::optional<InstanceCommand> commandOfArgument(const std::string &argument);

// The running instance's end: a Unix socket at the single-instance channel path (a folder only
// the user can write), and a peer of another user is refused all the same. One line each way:
// the command's name, then "ok" once it is taken; the command runs afterwards from the event loop.
class InstanceCommandServer {
public:
    explicit InstanceCommandServer(std::function<void(InstanceCommand)> onCommand);
    ~InstanceCommandServer();
    InstanceCommandServer(const InstanceCommandServer &) = delete;
    InstanceCommandServer &operator=(const InstanceCommandServer &) = delete;

    // Listens at path, replacing what an earlier instance left there (the caller holds the entry,
    // so nobody else listens). False when the socket cannot be made.
    bool listen(const std::string &path);

private:
    void acceptPending();

    std::function<void(InstanceCommand)> onCommand_;
    int fd_ = -1;
    std::string path_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// A later start's end: hands the command to the instance listening at path, trying again while
// none listens yet (it may be starting), and waits for its answer. False when none answered
// within timeoutMs. Needs no application object.
bool sendInstanceCommand(const std::string &path, InstanceCommand command, int timeoutMs);
