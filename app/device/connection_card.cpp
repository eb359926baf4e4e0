/*
 * Shows one of six panels for the connection to the instrument: MIDI failure, plug in, found,
 * connecting, connected and failed. state picks the panel from the link, taking a MIDI error
 * first, then the session phase and whether an instrument is detected. states_ is indexed by the
 * State value, so the build order in the constructor must match the enum's values. A RefreshGate
 * calls refresh on either the model's or the link's change. refresh swaps the visible panel when
 * the state changes, then updates only the live fields of the visible panel.
 */
#include "app/device/connection_card.h"

#include "app/look/busy_indicator.h"
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/failure_note.h"
#include "app/look/icon_label.h"
#include "app/look/refresh_gate.h"
#include "app/look/toggle_switch.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"
#include "app/look/window_shortcut.h"
#include "app/model/app_model.h"
#include "kit/link/velto_protocol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace veltoria {

namespace {

using Kind = ConfigSession::Phase::Kind;

/// A state's column: no margins of its own, spanning the card's width.
QVBoxLayout* column(QWidget* owner, int spacing) {
    // Installs the layout on `owner` and makes the panel expand horizontally.
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    owner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return layout;
}

IconLabel* headline(const QString& symbol, const QString& text, const QColor& color) {
    auto* label = new IconLabel(symbol, text, TextStyle::headline);
    // A default, invalid QColor, as passed for the plug-in headline, leaves the IconLabel's own
    // colour.
    if (color.isValid()) {
        label->setColor(color);
    }
    return label;
}

} // namespace

ConnectionCard::ConnectionCard(AppModel& model, QWidget* parent)
    : Card(parent), model_(model), link_(model.link()) {
    states_ = {buildMidiFailure(), buildPlugIn(),    buildFound(),
               buildConnecting(),  buildConnected(), buildFailed()};
    // Every panel is added hidden; only the one for the current state is shown below.
    for (QWidget* content : states_) {
        content->hide();
        addWidget(content);
    }
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&model_, &AppModel::changed);
    gate->follow(&link_, &DeviceLink::changed);
    // shown_ and its panel are set before refresh, so refresh's compare-and-swap starts from the
    // panel that is actually visible.
    shown_ = state(link_);
    states_[static_cast<std::size_t>(shown_)]->show();
    refresh();
}

ConnectionCard::State ConnectionCard::state(const DeviceLink& link) {
    // A MIDI error outranks every session phase.
    if (link.midiError()) {
        return State::midiFailure;
    }
    switch (link.session().phase().kind) {
    case Kind::disconnected:
        return link.veltoDetected() ? State::found : State::plugIn;
    case Kind::handshaking:
        return State::connecting;
    case Kind::ready:
        return State::connected;
    case Kind::failed:
        return State::failed;
    }
    // Reached only if the phase kind holds a value outside the listed cases.
    return State::plugIn;
}

QString ConnectionCard::boardName(const VeltoReply::Hello& hello) {
    // With the board capability set and the IMU variant bit clear, the name is the one without a
    // motion sensor. Without the board capability, the Sense name is given whatever the variant.
    const bool reportsBoard = (hello.capabilities & VeltoProtocol::capBoard) != 0;
    const bool motionSensor = (hello.variant & VeltoProtocol::variantIMU) != 0;
    return reportsBoard && !motionSensor ? QStringLiteral("XIAO nRF52840 without motion sensor")
                                         : QStringLiteral("Seeed Studio XIAO nRF52840 Sense");
}

QString ConnectionCard::boardLine(const VeltoReply::Hello& hello) {
    // For example, "Seeed Studio XIAO nRF52840 Sense · firmware " followed by the hello's firmware
    // string.
    return QStringLiteral("%1 · firmware %2")
        .arg(boardName(hello), QString::fromStdString(hello.firmwareString()));
}

QWidget* ConnectionCard::buildMidiFailure() {
    auto* content = new QWidget;
    // Its text is set by refresh from the link's MIDI error.
    midiFailure_ = new FailureNote(Color::red(), TextStyle::body);
    column(content, 0)->addWidget(midiFailure_);
    return content;
}

QWidget* ConnectionCard::buildPlugIn() {
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 8);
    layout->addWidget(
        headline(QStringLiteral("cable.connector"), QStringLiteral("Connect your Veltoria"), {}));
    // The sentence names the host; on this system it is a computer.
    const QString host = QStringLiteral("computer");
    layout->addWidget(Typography::label(
        QStringLiteral("Plug the instrument into this %1 with a USB cable. It appears here as "
                       "soon as it's detected.")
            .arg(host),
        TextStyle::callout, Color::secondary()));
    layout->addWidget(Typography::label(
        QStringLiteral("Setting up a new Seeed Studio XIAO nRF52840 Sense? Plug it in, then "
                       "double-press its RESET button to install the Veltoria firmware."),
        TextStyle::caption, Color::secondary()));
    return content;
}

QWidget* ConnectionCard::buildFound() {
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 10);
    layout->addWidget(headline(QStringLiteral("checkmark.circle"), QStringLiteral("Veltoria found"),
                               Color::Veltoria::connected()));
    layout->addWidget(Typography::label(
        QStringLiteral("Connect to choose sounds, watch the sensors and change settings. Playing "
                       "works without connecting."),
        TextStyle::callout, Color::secondary()));

    auto* row = new QHBoxLayout;
    connect_ = new PrimaryButton(QStringLiteral("Connect"));
    connect(connect_, &QPushButton::clicked, &link_, &DeviceLink::connectToDetected);
    // The window's default action: Return presses Connect while it is on screen and enabled
    // (a shortcut on a hidden or disabled widget does not fire).
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Both the main Return key and the keypad Enter key press the button.
        QShortcut* shortcut = WindowShortcut::make(QKeySequence(key), connect_);
        connect(shortcut, &QShortcut::activated, connect_, &QPushButton::click);
    }
    row->addWidget(connect_);
    autoConnect_ = new ToggleSwitch(QStringLiteral("Connect automatically"));
    Typography::apply(autoConnect_, TextStyle::callout);
    // Only stores the switch; the model consults it at its next chance to connect.
    connect(autoConnect_, &ToggleSwitch::toggled, &model_, &AppModel::setAutoConnect);
    row->addWidget(autoConnect_);
    row->addStretch(1);
    layout->addLayout(row);
    return content;
}

QWidget* ConnectionCard::buildConnecting() {
    auto* content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new BusyIndicator(16), 0, Qt::AlignVCenter);
    row->addWidget(Typography::label(QStringLiteral("Connecting to Veltoria…")), 1,
                   Qt::AlignVCenter);
    return content;
}

QWidget* ConnectionCard::buildConnected() {
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 6);
    auto* row = new QHBoxLayout;
    row->addWidget(headline(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Connected"),
                            Color::Veltoria::connected()),
                   1, Qt::AlignVCenter);
    disconnect_ = new SecondaryButton(QStringLiteral("Disconnect"));
    connect(disconnect_, &QPushButton::clicked, &link_, &DeviceLink::disconnectConfig);
    row->addWidget(disconnect_, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    // Empty until refreshConnected sees a hello.
    boardLine_ = Typography::label(QString(), TextStyle::caption, Color::secondary());
    layout->addWidget(boardLine_);
    restartNote_ = Typography::label(
        QStringLiteral("Veltoria restarted since you last connected, so it went back to its "
                       "default sound."),
        TextStyle::caption, Color::Veltoria::amber());
    layout->addWidget(restartNote_);
    return content;
}

QWidget* ConnectionCard::buildFailed() {
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 10);
    layout->addWidget(headline(QStringLiteral("xmark.octagon"), QStringLiteral("Couldn't connect"),
                               Color::red()));
    // The session's own words, shown as they are.
    failure_ = Typography::label(QString(), TextStyle::callout, Color::secondary());
    layout->addWidget(failure_);
    tryAgain_ = new PrimaryButton(QStringLiteral("Try again"));
    // Try again calls the same connect as the found panel; refresh enables it only while an
    // instrument is detected.
    connect(tryAgain_, &QPushButton::clicked, &link_, &DeviceLink::connectToDetected);
    layout->addWidget(tryAgain_, 0, Qt::AlignLeft);
    return content;
}

void ConnectionCard::refresh() {
    const State now = state(link_);
    if (now != shown_) {
        // Only the outgoing panel is hidden and the incoming one shown; the others stay hidden.
        states_[static_cast<std::size_t>(shown_)]->hide();
        states_[static_cast<std::size_t>(now)]->show();
        shown_ = now;
    }
    switch (now) {
    case State::midiFailure: {
        // A fixed prefix goes before the link's error text; value_or gives an empty string if
        // there is none.
        midiFailure_->setText(QStringLiteral("MIDI is unavailable: ") +
                              QString::fromStdString(link_.midiError().value_or(std::string())));
        break;
    }
    case State::found:
        syncChecked(autoConnect_, model_.autoConnect());
        break;
    case State::connected:
        refreshConnected();
        break;
    case State::failed:
        // The session phase's own failure text.
        syncText(failure_, QString::fromStdString(link_.session().phase().text));
        syncEnabled(tryAgain_, link_.veltoDetected());
        break;
    case State::plugIn:
    case State::connecting:
        break;
    }
}

void ConnectionCard::refreshConnected() {
    const ConfigSession& session = link_.session();
    const auto& hello = session.hello();
    // Without a hello the board line keeps its old text but is hidden just below.
    if (hello) {
        syncText(boardLine_, boardLine(*hello));
    }
    syncShown(boardLine_, hello.has_value());
    // The restart note is visible only while the session reports that the device restarted.
    syncShown(restartNote_, session.deviceRestarted());
}

} // namespace veltoria
