#pragma once

#include <QString>
#include <optional>

// How a connection protects itself on the wire, in the terms of the MySQL and MariaDB clients'
// --ssl-mode:
//  - Disabled: plain TCP.
//  - Preferred: TLS whenever the server offers it, plain TCP when it offers none.
//  - Required: TLS or no connection; the server's certificate is not checked.
//  - VerifyCa: as Required, and the certificate must chain up to a trusted authority.
//  - VerifyIdentity: as VerifyCa, and the certificate must name the host connected to.
enum class SslMode { Disabled, Preferred, Required, VerifyCa, VerifyIdentity };

struct TransportSecurity {
    SslMode mode = SslMode::Preferred;
    // PEM file of the trusted authorities for the verifying modes; empty: the system's.
    QString caFile;
};

// The mode a setting's text names, without regard to case; empty text is Preferred.
// Nothing for an unknown name.
std::optional<SslMode> sslModeFromText(const QString &text);
// The mode's name as the setting spells it ("VERIFY_CA").
QString sslModeText(SslMode mode);
