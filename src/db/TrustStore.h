#pragma once

#include <QByteArray>

// The folder of the system's trusted authorities, where OpenSSL looks for them by default.
QByteArray systemCaFolder();

// Lets TLS connections that check no certificate start without reading the system's bundle of
// trusted authorities, which the client library otherwise parses whole for every connection
// (some 50 ms of a slow machine's time, twice per lookup). OpenSSL is pointed at its folder of
// authorities instead, which holds the same ones and is read only for a certificate that is
// checked; processes started from here trust what they trusted before. Does nothing where the
// user names a bundle of his own (SSL_CERT_FILE other than the system's). Changes the
// environment: call it before any thread starts.
void preferLazyTrustStore();
