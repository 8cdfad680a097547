#pragma once

// Plain socket calls shared by the loopback test servers. Every socket made here is non-blocking
// and closed on exec, and the TCP ones send small writes at once (no Nagle delay), so timings
// seen by tests are the ones the servers chose. Setup failures throw std::runtime_error.
namespace mvtest::loopback {

// A socket listening on 127.0.0.1, on a port the system picks; the port goes to *port.
int listenOnFreePort(int *port);
// A waiting connection from the listener, or -1 when none is waiting.
int acceptWaiting(int listener);
// Starts connecting to 127.0.0.1:port. -1 when that failed at once; *pending tells whether the
// connect still has to finish (the socket turns writable, then SO_ERROR says how it went).
int startConnect(int port, bool *pending);
// The error of a connect that has finished, 0 for none.
int connectError(int fd);

// An eventfd that wakes a poll loop from another thread.
int makeWakeup();
void wake(int wakeup);
void drain(int wakeup);

}   // namespace mvtest::loopback
