#pragma once

#include "kit/base/unique_fd.h"

#include <QObject>
#include <QString>

#include <array>
#include <csignal>

class QSocketNotifier;

namespace veltoria {

/// Turns SIGTERM (the session ending, `kill`), SIGINT (Ctrl+C) and SIGHUP (the terminal closed)
/// into the application's normal quit, so that what is saved at quit is saved then too.
///
/// The signal handler only writes the signal's number to a pipe; the main thread reads it and
/// quits. A signal that comes before the event loop runs waits in the pipe and quits the loop as
/// soon as it starts. After the first Ctrl+C a second one ends the process at once, so that a
/// quit that is stuck can still be ended from the terminal; a repeated SIGTERM or SIGHUP does
/// nothing more, since the system sends them in bursts (SIGTERM then SIGHUP when a session ends,
/// SIGHUP from the shell and from the terminal when it closes) and would otherwise cut short the
/// quit it asked for. A signal that whoever started the program ignores (nohup ignores SIGHUP, a
/// script's background job SIGINT) stays ignored, and other signals keep their actions. Child
/// processes inherit neither the handler nor the pipe.
class QuitOnSignals final : public QObject {
    Q_OBJECT

public:
    /// Catches the three signals from now on. At most one may exist at a time. Where the pipe
    /// or a handler cannot be set up, the signals keep their former actions and `errorText`
    /// says why. Main thread only, once the application object exists.
    explicit QuitOnSignals(QObject* parent = nullptr);
    /// Gives the signals back the actions they had before.
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    /// Why the signals are not caught, for the terminal; empty when they are.
    const QString& errorText() const { return error_; }

private:
    static constexpr std::array<int, 3> caught{SIGTERM, SIGINT, SIGHUP};

    bool catchSignals();
    void restoreSignals(std::size_t count);
    void readSignals();

    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    QSocketNotifier* notifier_ = nullptr;
    std::array<struct sigaction, caught.size()> former_{};
    QString error_;
};

} // namespace veltoria
