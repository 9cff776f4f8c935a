/*
 * Answers HTTP requests from a table of pages, over a port that the system picks. A new connection
 * goes to accept(), which ties the socket to read(); once a request's head is complete, read()
 * records it, announces it through requested() and sends the first half of the answer with
 * respondHead(). The second half comes from respond(), at once or, for a held path, when release()
 * is called. Call start() before url(), and hold() before the request is handled.
 */
#pragma once

// A small HTTP server on 127.0.0.1 for the browser tests. It serves fixed
// pages by path, records each request with its User-Agent and Accept-Language
// headers, and can hold the second half of a response back until the test
// releases it, so a page can be caught half loaded without timing guesses.

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

// Works on the event loop of its own thread: a test on that thread must wait with the loop
// running, as QSignalSpy::wait() does, or no request is answered.
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request {
        QString path;
        QByteArray userAgent;
        QByteArray acceptLanguage;
    };

    explicit LocalHttpServer(QObject *parent = nullptr)
        : QObject(parent)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    }

    // Port 0 lets the system choose a free one, so parallel runs do not collide. Returns false
    // when listening fails.
    bool start() { return m_server.listen(QHostAddress::LocalHost, 0); }

    QString url(const QString &path) const
    {
        // The path goes in last, so percent escapes in it are not taken for arg() markers.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // A second call for the same path replaces the page. Do not replace one while its answer is
    // held, because respond() looks the page up again and its length was already announced.
    void addPage(const QString &path, const QByteArray &body, const QByteArray &type = "text/html; charset=utf-8")
    {
        m_pages.insert(path, {body, type});
    }

    // Requests for `path` get half their answer until release(path).
    void hold(const QString &path) { m_held.insert(path); }
    void release(const QString &path)
    {
        m_held.remove(path);
        // The sockets are copied out and the entry is dropped before anything is sent, so each one
        // is answered once.
        const auto waiting = m_waiting.values(path);
        m_waiting.remove(path);
        for (const QPointer<QTcpSocket> &socket : waiting) {
            // The pointer is null if the client hung up and its socket was deleted meanwhile.
            if (socket)
                respond(socket, path);
        }
    }

    QList<Request> requests() const { return m_requests; }
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const Request &request : m_requests)
            paths << request.path;
        return paths;
    }

signals:
    void requested(const QString &path);

private:
    struct Page {
        QByteArray body;
        QByteArray type;
    };

    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // A head may arrive in several pieces, so bytes gather per socket until the blank line that
    // ends it.
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        // This ends the life of the buffer reference; the lines were copied out before.
        m_buffers.remove(socket);
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request;
        // For "GET /a?x=1 HTTP/1.1" this is "/a?x=1": the query belongs to the key that pages and
        // holds are matched by.
        request.path = QString::fromLatin1(requestLine.value(1));
        for (const QByteArray &line : lines) {
            // Header names are case-insensitive, so they are compared in lower case.
            const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
            if (name == "user-agent")
                request.userAgent = line.mid(line.indexOf(':') + 1).trimmed();
            else if (name == "accept-language")
                request.acceptLanguage = line.mid(line.indexOf(':') + 1).trimmed();
        }
        m_requests << request;
        // Emitted before the hold is checked, so a directly connected slot can still hold this
        // very request.
        emit requested(request.path);
        if (m_held.contains(request.path)) {
            m_waiting.insert(request.path, socket);
            respondHead(socket, request.path);
        } else {
            respondHead(socket, request.path);
            respond(socket, request.path);
        }
    }

    Page page(const QString &path) const
    {
        return m_pages.value(path, Page{"<html><body>not found</body></html>", "text/html"});
    }

    // The header and the first half of the body; the rest follows in respond().
    void respondHead(QTcpSocket *socket, const QString &path)
    {
        const Page content = page(path);
        const QByteArray status = m_pages.contains(path) ? "200 OK" : "404 Not Found";
        // The length covers the whole body though half is sent, which keeps the browser waiting:
        // of 5 bytes, 2 go now and 3 later. With no-store, a reload asks the server again.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + content.type
                      + "\r\nContent-Length: " + QByteArray::number(content.body.size())
                      + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"
                      + content.body.left(content.body.size() / 2));
        // Pushes the bytes out now instead of when control returns to the event loop.
        socket->flush();
    }

    void respond(QTcpSocket *socket, const QString &path)
    {
        const Page content = page(path);
        socket->write(content.body.mid(content.body.size() / 2));
        // Closes after the pending bytes are written.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Page> m_pages;
    QSet<QString> m_held;
    // Several requests can wait on one path, hence the multi-hash.
    QMultiHash<QString, QPointer<QTcpSocket>> m_waiting;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
};
