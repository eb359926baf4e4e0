#include "app/platform/single_instance.h"

#include "kit/platform/launch_message.h"

#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace veltoria {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

/// The byte the running instance answers with once it took a command line.
constexpr char answer = '1';
/// How long the running instance waits for a whole command line before it hangs up.
constexpr std::chrono::seconds receiveTimeout{5};

std::vector<std::string> utf8(const QStringList& arguments) {
    std::vector<std::string> texts;
    for (const QString& argument : arguments) {
        texts.push_back(argument.toStdString());
    }
    return texts;
}

QStringList qtTexts(const std::vector<std::string>& texts) {
    QStringList arguments;
    for (const std::string& text : texts) {
        arguments << QString::fromStdString(text);
    }
    return arguments;
}

int millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<milliseconds::rep>(left.count(), 0));
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent), socket_(folder + QLatin1Char('/') + name + QStringLiteral(".socket")),
      lock_(folder + QLatin1Char('/') + name + QStringLiteral(".lock")) {
    // Held for as long as the application runs: only a process that ended leaves a stale lock.
    lock_.setStaleLockTime(0);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments,
                                            std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    // The first try does not wait; later ones wait a little for the lock, which paces the loop
    // while the running instance starts.
    milliseconds wait{0};
    for (;;) {
        if (lock_.tryLock(static_cast<int>(wait.count()))) {
            return serve() ? Claim::running : Claim::unguarded;
        }
        if (lock_.error() != QLockFile::LockFailedError) {
            error_ = QStringLiteral("Could not make the lock file beside %1.").arg(socket_);
            return Claim::unguarded;
        }
        switch (handOver(arguments, deadline)) {
        case HandOver::answered:
            return Claim::handedOver;
        case HandOver::unanswered:
            error_ = QStringLiteral("Veltoria is already running but did not answer.");
            return Claim::noAnswer;
        case HandOver::tooLong:
            error_ = QStringLiteral("The command line is too long to hand to the Veltoria that "
                                    "is already running.");
            return Claim::noAnswer;
        case HandOver::notConnected:
            break;
        }
        if (Clock::now() >= deadline) {
            error_ = QStringLiteral("Veltoria is already running but could not be reached.");
            return Claim::noAnswer;
        }
        wait = milliseconds(100);
    }
}

bool SingleInstance::serve() {
    // A socket left by a run that crashed; the lock says no running instance serves it.
    QLocalServer::removeServer(socket_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socket_)) {
        error_ = QStringLiteral("Could not open %1: %2.").arg(socket_, server_.errorString());
        return false;
    }
    return true;
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList& arguments,
                                                  Clock::time_point deadline) {
    QLocalSocket socket;
    socket.connectToServer(socket_);
    // A listening server accepts at once; none there (yet) fails at once.
    if (!socket.waitForConnected(std::min(millisecondsLeft(deadline), 1000))) {
        return HandOver::notConnected;
    }
    const auto message = LaunchMessage::encode(utf8(arguments));
    if (!message) {
        return HandOver::tooLong;
    }
    // Once sent, the command line is never sent twice: no answer in time is a failure.
    socket.write(message->data(), static_cast<qint64>(message->size()));
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(millisecondsLeft(deadline))) {
            return HandOver::unanswered;
        }
    }
    return socket.read(1) == QByteArray(1, answer) ? HandOver::answered : HandOver::unanswered;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(receiveTimeout, socket, [socket] { socket->abort(); });
        auto bytes = std::make_shared<std::string>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, bytes] {
            // Past a whole message the bytes decode as invalid and the connection ends.
            bytes->append(socket->readAll().toStdString());
            const LaunchMessage::Decoded received = LaunchMessage::decode(*bytes);
            switch (received.state) {
            case LaunchMessage::Decoded::State::incomplete:
                return;
            case LaunchMessage::Decoded::State::invalid:
                socket->abort();
                return;
            case LaunchMessage::Decoded::State::complete:
                emit launched(qtTexts(received.arguments));
                socket->write(QByteArray(1, answer));
                socket->disconnectFromServer();
                return;
            }
        });
    }
}

} // namespace veltoria
