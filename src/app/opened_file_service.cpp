#include "app/opened_file_service.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Message: magic, payload length, then the absolute paths in UTF-8 separated by NUL characters
// (which no path contains); the receiver answers one byte.
constexpr quint32 kMagic = 0x5A4D4F31; // "ZMO1"
constexpr char kAck = 'k';
// Anything bigger is not a list of paths from a file manager.
constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;
constexpr int kConnectTimeoutMs = 1000;
constexpr int kAckTimeoutMs = 5000;

QString displayName() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("default");
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return display.replace(unsafe, QStringLiteral("_"));
}

} // namespace

OpenedFileService::OpenedFileService(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(socketPath.isEmpty() ? defaultSocketPath() : std::move(socketPath)) {
    m_delivery.setSingleShot(true);
    m_delivery.setInterval(0);
    connect(&m_delivery, &QTimer::timeout, this, &OpenedFileService::deliverPending);
}

OpenedFileService::~OpenedFileService() {
    if (m_server)
        m_server->close();
}

bool OpenedFileService::isSupportedPath(const QString& path) {
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".zarnmap")) || lower.endsWith(QLatin1String(".zarnmap.json"));
}

QString OpenedFileService::defaultSocketPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("zarnmap-%1.socket").arg(displayName()));
}

OpenedFileService::Role OpenedFileService::start(const QStringList& paths) {
    // Launches racing each other (a file manager opening several files one process each) take
    // turns, so exactly one of them ends up serving.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(kAckTimeoutMs);
    if (handOver(paths)) {
        m_role = Role::HandedOver;
    } else {
        m_initialPaths = paths;
        m_role = listen() ? Role::Primary : Role::Standalone;
    }
    if (locked)
        lock.unlock();
    return m_role;
}

QStringList OpenedFileService::consumeInitialFilePaths() {
    return std::exchange(m_initialPaths, {});
}

bool OpenedFileService::handOver(const QStringList& paths) {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    const QByteArray payload = paths.join(QChar(0)).toUtf8();
    out << kMagic << quint32(payload.size());
    message += payload;
    socket.write(message);
    if (!socket.waitForBytesWritten(kAckTimeoutMs))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kAckTimeoutMs))
            return false;
    }
    char ack = 0;
    return socket.getChar(&ack) && ack == kAck;
}

bool OpenedFileService::listen() {
    QDir().mkpath(QFileInfo(m_socketPath).absolutePath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered: a socket file left behind by a crash is stale.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            readFrom(socket);
        }
    });
    return true;
}

void OpenedFileService::readFrom(QLocalSocket* socket) {
    // Magic and payload length first; nothing else is believed before both check out.
    constexpr qint64 headerSize = 2 * sizeof(quint32);
    if (socket->bytesAvailable() < headerSize)
        return;
    QDataStream head(socket->peek(headerSize));
    quint32 magic = 0, length = 0;
    head >> magic >> length;
    if (magic != kMagic || length > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < headerSize + length)
        return; // the rest has not arrived yet
    socket->skip(headerSize);
    const QString payload = QString::fromUtf8(socket->read(length));
    const QStringList paths = payload.isEmpty() ? QStringList() : payload.split(QChar(0));
    socket->putChar(kAck);
    socket->flush();
    for (const QString& path : std::as_const(paths)) {
        // Only absolute paths of files this program takes: the sender resolved them in its own folder.
        if (m_accepts(path) && QDir::isAbsolutePath(path) && !m_pending.contains(path))
            m_pending.append(path);
    }
    Q_EMIT activationRequested();
    m_delivery.start();
}

void OpenedFileService::deliverPending() {
    while (!m_pending.isEmpty()) {
        const QString path = m_pending.constFirst();
        Q_EMIT fileOpened(path);
        m_pending.removeFirst();
    }
}
