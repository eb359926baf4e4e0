#include "app/platform/single_instance.h"

#include "kit/platform/launch_message.h"

#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/un.h>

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

/// Where this process reaches the file `fileName` in `folder` as a socket: its path, or where
/// that is longer than a socket address holds (a long runtime folder), the same file through a
/// descriptor of the folder that `held` keeps open, "/proc/self/fd/N/<fileName>". The socket
/// stays in the user's own folder either way. Qt binds through a temporary folder beside the
/// socket, whose path is no longer than the socket's.
QString socketAddress(const QString& folder, const QString& fileName, UniqueFd& held) {
    const QString path = folder + QLatin1Char('/') + fileName;
    if (static_cast<std::size_t>(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path)) {
        return path;
    }
    held.reset(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!held) {
        return path; // serving or reaching it then fails, and says so
    }
    return QStringLiteral("/proc/self/fd/%1/%2").arg(held.get()).arg(fileName);
}

int millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<milliseconds::rep>(left.count(), 0));
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent), socketFile_(folder + QLatin1Char('/') + name + QStringLiteral(".socket")),
      socket_(socketAddress(folder, name + QStringLiteral(".socket"), folder_)),
      lock_(folder + QLatin1Char('/') + name + QStringLiteral(".lock")) {
    // Held for as long as the application runs: only a process that ended leaves a stale lock.
    lock_.setStaleLockTime(0);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments,
                                            std::chrono::milliseconds patience,
                                            const LaunchTokens& tokens) {
    const auto deadline = Clock::now() + patience;
    const Launch launch{utf8(arguments), tokens};
    // The first try does not wait; later ones wait a little for the lock, which paces the loop
    // while the running instance starts.
    milliseconds wait{0};
    for (;;) {
        if (lock_.tryLock(static_cast<int>(wait.count()))) {
            if (serve()) {
                return Claim::running;
            }
            // Held by a run no later launch can reach, the lock would only make them wait.
            lock_.unlock();
            return Claim::unguarded;
        }
        if (lock_.error() != QLockFile::LockFailedError) {
            error_ = QStringLiteral("Could not make the lock file beside %1.").arg(socketFile_);
            return Claim::unguarded;
        }
        switch (handOver(launch, deadline)) {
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
        error_ = QStringLiteral("Could not open %1: %2.").arg(socketFile_, server_.errorString());
        return false;
    }
    return true;
}

SingleInstance::HandOver SingleInstance::handOver(const Launch& launch,
                                                  Clock::time_point deadline) {
    QLocalSocket socket;
    socket.connectToServer(socket_);
    // A listening server accepts at once; none there (yet) fails at once.
    if (!socket.waitForConnected(std::min(millisecondsLeft(deadline), 1000))) {
        return HandOver::notConnected;
    }
    const auto message = LaunchMessage::encode(launch);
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
                emit launched(qtTexts(received.launch.arguments), received.launch.tokens);
                socket->write(QByteArray(1, answer));
                socket->disconnectFromServer();
                return;
            }
        });
    }
}

} // namespace veltoria
