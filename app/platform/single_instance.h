#pragma once

#include "kit/base/unique_fd.h"
#include "kit/platform/launch_message.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

namespace veltoria {

/// Keeps one running application per user: the first launch takes a lock file and serves a
/// local socket beside it; a later launch finds the lock taken, hands its command line and its
/// launcher's tokens to the running one through the socket and is told to quit. The socket of a
/// run that crashed is taken over by the next one.
///
/// Main thread only. Only the user's own processes reach the socket: it lives in the user's
/// runtime folder and is opened for the user alone.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    /// What `claim` found.
    enum class Claim {
        /// This process is the running application: the lock is taken and the socket served.
        running,
        /// Another process runs the application and took the command line.
        handedOver,
        /// The lock cannot be taken or made in the folder, or the socket cannot be served (the
        /// lock is then let go, so that later launches run too): the application may run,
        /// unguarded.
        unguarded,
        /// Another process holds the lock but took no command line in time.
        noAnswer,
    };

    /// The lock file and the socket are `name` + ".lock" and `name` + ".socket" in `folder`,
    /// usually the user's runtime folder ($XDG_RUNTIME_DIR).
    SingleInstance(const QString& folder, const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Takes the lock and serves the socket, or hands `arguments` and `tokens` to the process
    /// holding the lock. While that process does not answer (it may still be starting), tries
    /// again for at most `patience`. Blocks the calling thread meanwhile.
    Claim claim(const QStringList& arguments, std::chrono::milliseconds patience,
                const LaunchTokens& tokens = {});

    /// Why `claim` gave `unguarded` or `noAnswer`, for the terminal.
    const QString& errorText() const { return error_; }
    /// Where this process reaches the socket while it lives.
    QString socketPath() const { return server_.fullServerName(); }

signals:
    /// A later launch handed over its command line, the program's path first, and the tokens
    /// its launcher gave it.
    void launched(const QStringList& arguments, const veltoria::LaunchTokens& tokens);

private:
    /// How far a hand-over got.
    enum class HandOver { notConnected, answered, unanswered, tooLong };

    bool serve();
    HandOver handOver(const Launch& launch, std::chrono::steady_clock::time_point deadline);
    void accept();

    /// The socket's file, as the texts name it.
    QString socketFile_;
    /// The socket's folder, held open where its path is too long for a socket address.
    UniqueFd folder_;
    /// Where this process binds and reaches the socket.
    QString socket_;
    QLockFile lock_;
    QLocalServer server_;
    QString error_;
};

} // namespace veltoria
