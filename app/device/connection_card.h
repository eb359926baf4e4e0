#pragma once

#include "app/look/card.h"
#include "kit/link/velto_reply.h"

#include <QString>

#include <array>

class QLabel;
class QPushButton;

namespace veltoria {

class ToggleSwitch;
class AppModel;
class DeviceLink;
class FailureNote;

/// Home's card that tells where the link to the instrument stands and offers the one action
/// that moves it on: plug in, connect, try again or disconnect. It only reads the link and
/// the model's automatic-connection setting and calls their operations, and redraws on either's
/// changes while on screen.
class ConnectionCard : public Card {
    Q_OBJECT

public:
    /// What the card shows, in the order the first matching one wins.
    enum class State { midiFailure, plugIn, found, connecting, connected, failed };

    /// Builds every state's content and shows the link's. Main thread only.
    explicit ConnectionCard(AppModel& model, QWidget* parent = nullptr);

    /// The state for the link as it stands: a MIDI failure over every phase of the session,
    /// then the phase, a disconnected one split by whether the instrument is detected.
    static State state(const DeviceLink& link);
    /// The board the hello names: the sensorless XIAO only when the firmware reports its board
    /// and the board lacks the motion sensor; the Sense board in every other case.
    static QString boardName(const VeltoReply::Hello& hello);
    /// The connected state's line: the board name, " · firmware " and the firmware version.
    static QString boardLine(const VeltoReply::Hello& hello);

    /// The state on screen.
    State shownState() const { return shown_; }
    QPushButton* connectButton() const { return connect_; }
    ToggleSwitch* autoConnectToggle() const { return autoConnect_; }
    QPushButton* disconnectButton() const { return disconnect_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }
    /// The MIDI failure: what failed in red, the advice after it in the normal text colour.
    FailureNote* midiFailureNote() const { return midiFailure_; }

private:
    QWidget* buildMidiFailure();
    QWidget* buildPlugIn();
    QWidget* buildFound();
    QWidget* buildConnecting();
    QWidget* buildConnected();
    QWidget* buildFailed();
    void refresh();
    void refreshConnected();

    AppModel& model_;
    DeviceLink& link_;
    State shown_ = State::plugIn;
    std::array<QWidget*, 6> states_{};
    FailureNote* midiFailure_ = nullptr;
    QPushButton* connect_ = nullptr;
    ToggleSwitch* autoConnect_ = nullptr;
    QPushButton* disconnect_ = nullptr;
    QLabel* boardLine_ = nullptr;
    QLabel* restartNote_ = nullptr;
    QLabel* failure_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
};

} // namespace veltoria
