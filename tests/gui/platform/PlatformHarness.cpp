/*
 * Drives helper processes and looks at the X server for the platform tests. Companion waits for
 * output or for the end of its process through waitFor with a condition on the QProcess, so a dead
 * helper ends the wait as surely as a printed line. OwnConnection sends each query on its private
 * connection, blocks for the reply and frees it.
 */
#include "PlatformHarness.h"

#include <cstdlib>
#include <cstring>

int run(const QString &program, const QStringList &arguments)
{
    return runProgram(program, arguments, {.timeoutMs = 15000, .handleEvents = true}).exitCode;
}

Companion::Companion(const QString &program, const QStringList &arguments,
                     const QProcessEnvironment &environment) :
    process_(std::make_unique<QProcess>())
{
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(program, arguments);
    // A program that cannot start is not reported here: it leaves the state at NotRunning, so
    // firstLine() comes back empty at once.
    process_->waitForStarted(5000);
}

Companion::~Companion()
{
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

QString Companion::firstLine()
{
    if (!haveLine_) {
        line_ = nextLine();
        // Set even when the wait gave nothing, so later calls repeat the same empty answer and
        // never take a line meant for nextLine().
        haveLine_ = true;
    }
    return line_;
}

QString Companion::nextLine(int ms)
{
    waitFor([&] { return process_->canReadLine() || process_->state() == QProcess::NotRunning; }, ms);
    return QString::fromLocal8Bit(process_->readLine()).trimmed();
}

void Companion::write(const QByteArray &data)
{
    process_->write(data);
    process_->waitForBytesWritten(5000);
}

void Companion::closeInput()
{
    process_->closeWriteChannel();
}

void Companion::kill()
{
    process_->kill();
}

bool Companion::finished(int ms)
{
    return waitFor([&] { return process_->state() == QProcess::NotRunning; }, ms);
}

OwnConnection::OwnConnection() : c_(xcb_connect(nullptr, nullptr))
{}

OwnConnection::~OwnConnection()
{
    xcb_disconnect(c_);
}

std::uint16_t OwnConnection::modifierState() const
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    std::uint16_t mask = 0;
    if (auto *reply = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root), nullptr)) {
        mask = reply->mask;
        std::free(reply);
    }
    return mask;
}

xcb_window_t OwnConnection::selectionOwner(const char *selection) const
{
    xcb_atom_t atom = XCB_NONE;
    if (auto *reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(selection), selection), nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    xcb_window_t owner = XCB_NONE;
    if (auto *reply = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom), nullptr)) {
        owner = reply->owner;
        std::free(reply);
    }
    return owner;
}

void OwnConnection::sync() const
{
    // The focus is thrown away. The server handles one connection's requests in order, so this
    // reply proves that the earlier ones were handled.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}
