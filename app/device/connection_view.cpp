/*
 * Builds the Connection settings page from three sections and keeps every control in step with the
 * device link and the app model. The first section holds automatic connection and connecting by
 * hand, the second Bluetooth MIDI, the third the port pickers. The constructor builds the sections
 * once. After that, a refresh gate calls refresh whenever the model or the link announces a
 * change, and refresh pushes their current values into the widgets through the sync helpers. User
 * actions go straight back to the link or the model through their operations, and the next change
 * announcement brings the result back on screen.
 */
#include "app/device/connection_view.h"

#include "app/device/bluetooth_controls.h"
#include "app/device/bluetooth_midi_button.h"
#include "app/device/endpoint_picker.h"
#include "app/device/status_row.h"
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/failure_note.h"
#include "app/look/icon_label.h"
#include "app/look/refresh_gate.h"
#include "app/look/toggle_switch.h"
#include "app/look/widget_sync.h"
#include "app/model/app_model.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace veltoria {

ConnectionView::ConnectionView(AppModel& model, QWidget* parent)
    : GroupedForm(parent), model_(model), link_(model.link()) {
    setWindowTitle(QStringLiteral("Connection"));
    buildConnection();
    buildBluetooth();
    buildPorts();
    // The gate calls refresh on either object's changed signal; the direct call after it fills the
    // widgets so the page is right before the first announcement.
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&model_, &AppModel::changed);
    gate->follow(&link_, &DeviceLink::changed);
    refresh();
}

void ConnectionView::buildConnection() {
    Card* card = addSection();
    autoConnect_ =
        new ToggleSwitch(QStringLiteral("Connect automatically when Veltoria is plugged in"));
    autoConnect_->setObjectName(QStringLiteral("autoConnect"));
    // Stored at once; the model acts on it at its next endpoint refresh or USB change.
    connect(autoConnect_, &ToggleSwitch::clicked, this,
            [this](bool on) { model_.setAutoConnect(on); });
    card->addWidget(autoConnect_);
    // The status row follows the link on its own, so this page's refresh never touches it.
    card->addWidget(new StatusRow(link_));

    connect_ = new PrimaryButton(QStringLiteral("Connect"));
    connect_->setObjectName(QStringLiteral("connect"));
    disconnect_ = new SecondaryButton(QStringLiteral("Disconnect"));
    disconnect_->setObjectName(QStringLiteral("disconnect"));
    // Both buttons only call the link; refresh decides whether each is enabled.
    connect(connect_, &QPushButton::clicked, this, [this] { link_.connectConfig(); });
    connect(disconnect_, &QPushButton::clicked, this, [this] { link_.disconnectConfig(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(connect_, 0, Qt::AlignVCenter);
    buttons->addWidget(disconnect_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    card->addLayout(buttons);
}

void ConnectionView::buildBluetooth() {
    Card* card = addSection(QStringLiteral("Bluetooth MIDI"));
    bluetooth_ = new BluetoothControls(link_);
    // Stays hidden until refresh finds that the instrument's hardware summary reports Bluetooth
    // MIDI.
    bluetooth_->hide();
    card->addWidget(bluetooth_);
    // Pairing is offered whatever the instrument reports.
    card->addWidget(new BluetoothMIDIButton);
}

// Checks MIDI itself before the port lists. With no client, the reason carries the link's MIDI
// error text, or ends at the colon when there is none. Ports count as listed when either the
// sources or the destinations are non-empty, so one side alone gives no reason.
std::optional<QString> ConnectionView::emptyPortsReason(const DeviceLink& link) {
    if (link.client() == nullptr) {
        return QStringLiteral("MIDI is unavailable, so there are no ports to choose: ") +
               QString::fromStdString(link.midiError().value_or(std::string()));
    }
    if (link.sources().empty() && link.destinations().empty()) {
        return QStringLiteral("No MIDI ports are listed yet. Plug Veltoria into this computer "
                              "with a USB cable; its ports appear here as soon as it's detected.");
    }
    return std::nullopt;
}

void ConnectionView::buildPorts() {
    Card* port1 = addSection(QStringLiteral("Port 1: instrument"));
    // Red says what failed, as on Home; the advice after it reads as ordinary text.
    midiFailure_ = new FailureNote(Color::red(), TextStyle::body);
    midiFailure_->setObjectName(QStringLiteral("midiFailure"));
    // Both notes start hidden; refreshEmptyPorts shows at most one of them.
    midiFailure_->hide();
    port1->addWidget(midiFailure_);
    // Created with empty text; refreshEmptyPorts supplies the no-ports reason.
    emptyPorts_ = new IconLabel(QStringLiteral("cable.connector"), {});
    emptyPorts_->setObjectName(QStringLiteral("emptyPorts"));
    emptyPorts_->setColor(Color::secondary());
    emptyPorts_->hide();
    port1->addWidget(emptyPorts_);
    monitorPicker_ = new EndpointPicker(QStringLiteral("Instrument (monitor)"));
    connect(monitorPicker_, &EndpointPicker::chosen, this,
            [this](std::optional<std::int32_t> id) { link_.setMonitorSourceID(id); });
    port1->addWidget(monitorPicker_);
    alignRowLabel(monitorPicker_->titleLabel());
    addFooter(QStringLiteral("The notes and controllers your music app receives. The app only "
                             "listens here, for the MIDI monitor; other apps keep full use of the "
                             "port."));

    Card* port2 = addSection(QStringLiteral("Port 2: settings"));
    sourcePicker_ = new EndpointPicker(QStringLiteral("Replies from"));
    destinationPicker_ = new EndpointPicker(QStringLiteral("Requests to"));
    // A changed port disconnects the session (the link's rule); nothing reconnects here.
    connect(sourcePicker_, &EndpointPicker::chosen, this,
            [this](std::optional<std::int32_t> id) { link_.setConfigSourceID(id); });
    connect(destinationPicker_, &EndpointPicker::chosen, this,
            [this](std::optional<std::int32_t> id) { link_.setConfigDestinationID(id); });
    warning_ = new IconLabel(
        QStringLiteral("exclamationmark.triangle"),
        QStringLiteral("This destination doesn't look like Veltoria. Settings messages use a "
                       "development SysEx ID that other devices normally ignore."));
    warning_->setObjectName(QStringLiteral("destinationWarning"));
    warning_->setColor(Color::Veltoria::amber());
    warning_->hide();
    port2->addWidget(sourcePicker_);
    port2->addWidget(destinationPicker_);
    alignRowLabel(sourcePicker_->titleLabel());
    alignRowLabel(destinationPicker_->titleLabel());
    port2->addWidget(warning_);
    addFooter(QStringLiteral("Settings and the sensor stream use Veltoria's second MIDI port, so "
                             "they never reach the port your music app records. Nothing is sent "
                             "until you connect."));
}

void ConnectionView::refresh() {
    syncChecked(autoConnect_, model_.autoConnect());
    // Connect is enabled only with a MIDI client and both a settings source and a settings
    // destination chosen; either id missing disables it.
    syncEnabled(connect_,
                link_.client() != nullptr && link_.configSourceID() && link_.configDestinationID());
    // Disconnect stays enabled in every phase but disconnected, so a failed or still handshaking
    // session can also be dropped.
    syncEnabled(disconnect_,
                link_.session().phase().kind != ConfigSession::Phase::Kind::disconnected);
    syncShown(bluetooth_, link_.hardware().bleMIDI);

    // The monitor and the settings source choose from the same source list, each showing its own
    // chosen id.
    monitorPicker_->setChoices(link_.sources(), link_.monitorSourceID());
    sourcePicker_->setChoices(link_.sources(), link_.configSourceID());
    destinationPicker_->setChoices(link_.destinations(), link_.configDestinationID());
    // The warning appears only when a destination is chosen and the link judges it not to look
    // like the instrument; with no destination it stays hidden.
    syncShown(warning_,
              link_.configDestinationID().has_value() && !link_.destinationLooksLikeVelto());
    refreshEmptyPorts();
}

void ConnectionView::refreshEmptyPorts() {
    // The client check is repeated so the two kinds of reason go to different widgets. With no
    // client, the reason is the MIDI failure and goes to the red failure note. Otherwise the
    // reason is the no-ports text and goes to the icon label. For example, with a client and no
    // ports the icon label shows and the failure note hides; once a port appears, the reason is
    // empty and both hide.
    const std::optional<QString> reason = emptyPortsReason(link_);
    const bool unavailable = reason && link_.client() == nullptr;
    if (unavailable) {
        midiFailure_->setText(*reason);
    } else if (reason && emptyPorts_->text() != *reason) {
        emptyPorts_->setText(*reason);
    }
    syncShown(midiFailure_, unavailable);
    syncShown(emptyPorts_, reason && !unavailable);
}

} // namespace veltoria
