#pragma once

#include <QString>

// What the viewer makes of an address it is navigated to. Our addresses are never
// percent-encoded, so a file address is read as it stands.
struct ViewerAddress {
    enum class Kind {
        Pdf,   // a local PDF file: localPath
        Html,   // a local HTML page: localPath
        Web,   // an http or https address
        Unknown,   // anything else
    };
    Kind kind = Kind::Unknown;
    QString localPath;

    static ViewerAddress classify(const QString &address);
};
