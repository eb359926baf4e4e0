#include "app/platform/quit_on_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace veltoria {

namespace {

/// The pipe's end the handler writes to; -1 while no signals are caught.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

/// Runs on whichever thread the signal interrupts: async-signal-safe calls only, and the
/// interrupted code's errno kept.
void onSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe already holds a quit the main thread has yet to read: nothing is lost.
    [[maybe_unused]] const ssize_t written =
        ::write(signalPipe.load(std::memory_order_relaxed), &byte, 1);
    errno = saved;
}

QString systemError(const char* what) {
    return QStringLiteral("%1: %2.").arg(QLatin1String(what),
                                         QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    Q_ASSERT(signalPipe.load() < 0);
    int ends[2];
    // Non-blocking, so that neither the handler nor the main thread can stall on it; closed on
    // exec, so that the programs this one starts do not hold it.
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        error_ = systemError("Could not make a pipe to hear of the session ending");
        return;
    }
    readEnd_.reset(ends[0]);
    writeEnd_.reset(ends[1]);
    signalPipe.store(writeEnd_.get());
    notifier_ = new QSocketNotifier(readEnd_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::readSignals);
    if (!catchSignals()) {
        signalPipe.store(-1);
        notifier_->setEnabled(false);
    }
}

QuitOnSignals::~QuitOnSignals() {
    if (error_.isEmpty()) {
        restoreSignals(caught.size());
    }
    // A handler that began before the actions were restored may still run on another thread:
    // its write then fails, or at worst puts one byte into whatever takes the pipe's number.
    signalPipe.store(-1);
}

bool QuitOnSignals::catchSignals() {
    for (std::size_t i = 0; i < caught.size(); ++i) {
        if (::sigaction(caught[i], nullptr, &former_[i]) != 0) {
            error_ = systemError("Could not read the action of a signal of the session ending");
            restoreSignals(i);
            return false;
        }
        // Ignored by whoever started the program (nohup, a script's background job): kept so.
        if (former_[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // The first Ctrl+C asks for the quit and the second one ends the process: see the class.
        action.sa_flags = SA_RESTART | (caught[i] == SIGINT ? SA_RESETHAND : 0);
        if (::sigaction(caught[i], &action, nullptr) != 0) {
            error_ = systemError("Could not catch the signal of the session ending");
            restoreSignals(i);
            return false;
        }
    }
    return true;
}

void QuitOnSignals::restoreSignals(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        ::sigaction(caught[i], &former_[i], nullptr);
    }
}

void QuitOnSignals::readSignals() {
    // Each signal wrote a byte; one quit answers them all.
    unsigned char bytes[16];
    while (::read(readEnd_.get(), bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}

} // namespace veltoria
