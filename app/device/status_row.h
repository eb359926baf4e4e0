#pragma once

#include "kit/link/config_session.h"
#include "kit/link/velto_reply.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace veltoria {

class DeviceLink;
class IconLabel;

/// A compact, read-only account of the configuration session: its phase, what the instrument
/// said of itself in its hello, whether it restarted and which request awaits its reply.
/// It redraws on the link's changes while on screen.
class StatusRow : public QWidget {
    Q_OBJECT

public:
    explicit StatusRow(DeviceLink& link, QWidget* parent = nullptr);

    /// "Firmware 0.5.0 · protocol v1 · boot ID 3", with " (debug synth build)" after the version
    /// for the synth build.
    static QString firmwareLine(const VeltoReply::Hello& hello);
    /// Which sensors the board has: "Board: motion sensor fitted · microphone: not used" and
    /// the like.
    static QString boardLine(const VeltoReply::Hello& hello);
    /// "Waiting for reply to request 12…".
    static QString pendingLine(int requestID);

private:
    void refresh();
    void showPhase(const ConfigSession::Phase& phase);

    DeviceLink& link_;
    IconLabel* phase_;
    QLabel* firmware_;
    QLabel* board_;
    QLabel* persistentNote_;
    QLabel* restartNote_;
    QLabel* pending_;
    std::optional<ConfigSession::Phase> shownPhase_;
};

} // namespace veltoria
