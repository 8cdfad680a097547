#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

// The vendor's web scripts for the card benchmark: any address gets the same one-colour page,
// never cached, from 127.0.0.1.
class CardServer : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kColour = "#1f7a3a";

    CardServer();
    bool listening() const { return server_.isListening(); }
    QString base() const;
    int requests() const { return requests_; }

private:
    void answer(QTcpSocket *socket);

    QTcpServer server_;
    int requests_ = 0;
};
