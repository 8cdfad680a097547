// A session manager of the X Session Management Protocol for the desktop tests, as a desktop's own
// one acts at logout. Prints "SESSION_MANAGER=<address>" (its local socket only) when it listens.
// Each line "save" on its input asks every registered client to save itself for a shutdown
// (the logout's "save yourself"); it prints "registered", "done <0|1>" and "closed" as the clients
// answer. Ends when its input ends.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Clients enter this list when they register, not when they connect, so a "save" line goes only to
// those that have an ID.
std::vector<SmsConn> clients;
// Connections are kept from the moment they are accepted, before any registration, because main
// must poll their descriptors for the handshake to go on.
std::vector<IceConn> connections;

void say(const char *text)
{
    // Standard output to a pipe is buffered in blocks; without the flush a test waiting for this
    // line would not see it in time.
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// The previous ID is ours to free and is otherwise ignored: each client gets a new ID, even one
// that asks to resume. Returning 1 accepts the registration; 0 would reject the previous ID as
// invalid.
Status registerClient(SmsConn conn, SmPointer, char *previousId)
{
    if (previousId)
        free(previousId);
    char *id = SmsGenerateClientID(conn);
    // The literal stands in when no ID could be generated. Only a generated ID is freed
    // afterwards.
    SmsRegisterClientReply(conn, id ? id : const_cast<char *>("mv-test-client"));
    if (id)
        free(id);
    clients.push_back(conn);
    say("registered");
    return 1;
}

void interactRequest(SmsConn conn, SmPointer, int)
{
    // Permission is granted at once, with no queue, so several clients could interact at the same
    // time.
    SmsInteract(conn);
}

void interactDone(SmsConn, SmPointer, Bool)
{}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool)
{}
void saveYourselfPhase2Request(SmsConn conn, SmPointer)
{
    // Phase 2 is granted immediately, without waiting for the other clients to finish their first
    // phase.
    SmsSaveYourselfPhase2(conn);
}

void saveYourselfDone(SmsConn, SmPointer, Bool success)
{
    say(success ? "done 1" : "done 0");
}

void closeConnection(SmsConn conn, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    // The ICE connection has to be fetched first, since SmsCleanUp frees conn. After the cleanup
    // both handles serve only as values to find in the lists.
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    // Without shutdown negotiation the close takes effect at once instead of asking the other side
    // first.
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    for (auto it = clients.begin(); it != clients.end(); ++it)
        if (*it == conn) {
            clients.erase(it);
            break;
        }
    for (auto it = connections.begin(); it != connections.end(); ++it)
        if (*it == ice) {
            connections.erase(it);
            break;
        }
    say("closed");
}

void setProperties(SmsConn, SmPointer, int count, SmProp **props)
{
    // The callback owns the properties as well as the array holding them, so each is freed before
    // the array.
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    free(props);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        free(names[i]);
    free(names);
}

void getProperties(SmsConn conn, SmPointer)
{
    // setProperties keeps nothing, so the answer is an empty list; the client still gets its
    // reply.
    SmsReturnProperties(conn, 0, nullptr);
}

// Runs for each client that starts the session protocol. The library takes over only callbacks
// whose bit is in the mask, so mask and assignments must change together. Handlers with nothing to
// do are still supplied, and returning 1 accepts the client.
Status newClient(SmsConn, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

// Tests run on one machine: whoever reaches the local socket may join. ICE frees the name.
Bool anyHost(char *)
{
    return True;
}

}   // namespace

int main()
{
    // A client that goes away without closing (a killed one) is no reason to end.
    IceSetIOErrorHandler([](IceConn) {});
    char error[256] = {};
    // This registers the session protocol with the ICE library, so it comes before listening for
    // connections.
    if (!SmsInitialize(const_cast<char *>("mv-test"), const_cast<char *>("1"), newClient, nullptr, anyHost,
                       sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    // The local socket only: nothing listens on the network.
    std::vector<IceListenObj> local;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], anyHost);
        char *address = IceGetListenConnectionString(listeners[i]);
        // Connection strings begin with their transport, as in "local/host:path", so six
        // characters decide. Sockets of other transports are closed, and only the kept ones are
        // polled later.
        if (std::strncmp(address, "local/", 6) == 0)
            local.push_back(listeners[i]);
        else
            close(IceGetListenConnectionNumber(listeners[i]));
        free(address);
    }
    if (local.empty()) {
        std::fprintf(stderr, "no local socket\n");
        return 1;
    }
    // Clients need just one address, so the first local socket is announced even if there are
    // several.
    char *address = IceGetListenConnectionString(local.front());
    std::printf("SESSION_MANAGER=%s\n", address);
    std::fflush(stdout);
    free(address);

    std::string line;
    for (;;) {
        // The poll set is rebuilt each round because connections come and go. Its order is fixed:
        // standard input at 0, then the listeners, then the connections. With one listener, the
        // first connection is at index 2.
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
        for (IceListenObj l : local)
            fds.push_back({IceGetListenConnectionNumber(l), POLLIN, 0});
        for (IceConn c : connections)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents) {
            char chunk[256];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0)
                return 0;
            // A read may end in the middle of a line, so the rest waits in the buffer: "sa"
            // followed by "ve\n" still makes one "save".
            line.append(chunk, n);
            // Each complete line is erased with its newline after it is handled, so several
            // commands from one read all run. Only an exact "save" counts. It announces a shutdown
            // and allows no interaction with the user.
            for (std::size_t end; (end = line.find('\n')) != std::string::npos; line.erase(0, end + 1))
                if (line.compare(0, end, "save") == 0)
                    for (SmsConn c : clients)
                        SmsSaveYourself(c, SmSaveBoth, True, SmInteractStyleNone, False);
        }
        for (std::size_t i = 0; i < local.size(); ++i)
            if (fds[1 + i].revents) {
                IceAcceptStatus status;
                IceConn conn = IceAcceptConnection(local[i], &status);
                if (conn)
                    connections.push_back(conn);
            }
        // Messages may close connections: take the list as it was polled.
        const std::vector<IceConn> polled = connections;
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (!fds[1 + local.size() + i].revents)
                continue;
            IceConn c = polled[i];
            // While the connection is pending, processing its messages carries the ICE handshake
            // forward.
            if (IceConnectionStatus(c) == IceConnectPending) {
                IceProcessMessages(c, nullptr, nullptr);
                continue;
            }
            if (IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError) {
                IceSetShutdownNegotiation(c, False);
                IceCloseConnection(c);
                for (auto it = connections.begin(); it != connections.end(); ++it)
                    if (*it == c) {
                        connections.erase(it);
                        break;
                    }
            }
        }
    }
}
