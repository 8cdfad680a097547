/*
 * Serves a one-colour page over HTTP on a loopback port from the Qt event loop, so the owner has
 * to keep that loop running while a client loads. Only paths starting with /karta_firma.php get
 * the page and are counted; others get an empty 404.
 */
#include "CardServer.h"

#include <QTcpSocket>

namespace {
const QByteArray kPage =
    QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>karta</title></head>"
               "<body style=\"margin:0;background:") +
    CardServer::kColour + "\"><h1 style=\"color:#fff\">Karta firmy</h1></body></html>";
}   // namespace

CardServer::CardServer()
{
    // Port 0 lets the system pick a free one, which base() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString CardServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void CardServer::answer(QTcpSocket *socket)
{
    // A request may arrive in pieces. They are gathered in a property of the socket until the
    // blank line that ends the headers.
    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    if (!request.contains("\r\n\r\n")) {
        socket->setProperty("request", request);
        return;
    }
    // The connection stays open, so the next request on it must start from nothing.
    socket->setProperty("request", QByteArray());
    const bool card = request.startsWith("GET /karta_firma.php");
    requests_ += card;
    const QByteArray body = card ? kPage : QByteArray();
    socket->write((card ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                  QByteArray("Content-Type: text/html; charset=utf-8\r\n") +
                  "Cache-Control: no-store\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\n\r\n" + body);
}
