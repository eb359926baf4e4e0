#include "app/device/bluetooth_midi_button.h"

#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/veltoria_icon.h"
#include "app/look/veltoria_stage.h"
#include "app/look/window_shortcut.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace veltoria {

namespace {

QPointer<QWidget>& pairingWindow() {
    static QPointer<QWidget> window;
    return window;
}

QLabel* commandLabel(const QString& commands) {
    QLabel* label = Typography::label(commands, TextStyle::callout, Color::Veltoria::ashLight());
    label->setFont(Typography::monospaced(TextStyle::callout));
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(12, 0, 0, 0);
    return label;
}

QWidget* makePairingWindow() {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("Bluetooth MIDI"));
    veltoriaStage(window);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    QLabel* title =
        Typography::label(QStringLiteral("Pair Veltoria over Bluetooth MIDI"), TextStyle::title3);
    title->setFont(Typography::semibold(TextStyle::title3));
    column->addWidget(title);
    column->addWidget(Typography::label(QStringLiteral(
        "No Bluetooth settings program was found on this computer. You can pair Veltoria from a "
        "terminal with bluetoothctl. Start it and look for the instrument:")));
    column->addWidget(commandLabel(QStringLiteral("bluetoothctl\npower on\nscan on")));
    column->addWidget(Typography::label(
        QStringLiteral("When “Veltoria” followed by a 4-character ID is listed with its address, "
                       "pair with it, trust it and connect:")));
    column->addWidget(
        commandLabel(QStringLiteral("pair <address>\ntrust <address>\nconnect <address>")));
    column->addWidget(Typography::label(
        QStringLiteral("If Veltoria isn't listed, turn on Discoverable in the Settings tab while "
                       "it is connected over USB. Once connected, Veltoria appears among the "
                       "computer's MIDI ports; this needs the Bluetooth service (BlueZ) with MIDI "
                       "support."),
        TextStyle::callout, Color::secondary()));
    column->addStretch(1);
    // Closed by Escape or its own button too, as a desktop without title bars has no other way.
    auto* close = new SecondaryButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    column->addWidget(close, 0, Qt::AlignRight);
    QObject::connect(WindowShortcut::make(QKeySequence(Qt::Key_Escape), window),
                     &QShortcut::activated, window, &QWidget::close);
    window->resize(480, 400);
    // The window has no parent; it goes with the application rather than outliving it, and
    // closing the main window quits even while it is open.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window,
                     &QObject::deleteLater);
    return window;
}

} // namespace

void BluetoothMIDIWindow::show() {
    QPointer<QWidget>& window = pairingWindow();
    if (window.isNull()) {
        window = makePairingWindow();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* BluetoothMIDIWindow::window() {
    return pairingWindow().data();
}

const std::vector<DesktopProgram>& BluetoothMIDIButton::bluetoothSettingsPrograms() {
    static const std::vector<DesktopProgram> programs = {
        {QStringLiteral("blueman-manager"), {}},
        {QStringLiteral("gnome-control-center"), {QStringLiteral("bluetooth")}},
    };
    return programs;
}

const std::vector<DesktopProgram>& BluetoothMIDIButton::midiConnectionPrograms() {
    static const std::vector<DesktopProgram> programs = {
        {QStringLiteral("qpwgraph"), {}},
        {QStringLiteral("patchage"), {}},
        {QStringLiteral("aconnectgui"), {}},
    };
    return programs;
}

BluetoothMIDIButton::BluetoothMIDIButton(QWidget* parent)
    : BluetoothMIDIButton(ProgramLauncher::system(), parent) {
}

BluetoothMIDIButton::BluetoothMIDIButton(ProgramLauncher launcher, QWidget* parent)
    : QWidget(parent), launcher_(std::move(launcher)),
      bluetooth_(new SecondaryButton(QStringLiteral("Bluetooth MIDI…"))),
      connections_(new SecondaryButton(QStringLiteral("MIDI connections"))),
      patchbay_(findFirst(midiConnectionPrograms())) {
    bluetooth_->setObjectName(QStringLiteral("bluetoothMIDIButton"));
    bluetooth_->setIcon(VeltoriaIcon::icon(QStringLiteral("wireless")));
    bluetooth_->setIconSize(QSize(20, 20));
    connections_->setObjectName(QStringLiteral("midiConnectionsButton"));
    connections_->setVisible(patchbay_.has_value());
    connect(bluetooth_, &QPushButton::clicked, this, &BluetoothMIDIButton::openBluetoothSettings);
    connect(connections_, &QPushButton::clicked, this, &BluetoothMIDIButton::openMIDIConnections);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bluetooth_);
    buttons->addWidget(connections_);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(buttons);
    column->addWidget(Typography::label(
        QStringLiteral("Connect a battery-powered Veltoria wirelessly. It is listed as “Veltoria” "
                       "plus a 4-character ID. Bluetooth carries the instrument only; use USB for "
                       "settings and firmware."),
        TextStyle::caption, Color::secondary()));
}

std::optional<std::pair<QString, QStringList>>
BluetoothMIDIButton::findFirst(const std::vector<DesktopProgram>& programs) const {
    for (const DesktopProgram& program : programs) {
        const QString path = launcher_.findExecutable(program.name);
        if (!path.isEmpty()) {
            return std::make_pair(path, program.arguments);
        }
    }
    return std::nullopt;
}

void BluetoothMIDIButton::openBluetoothSettings() {
    // Looked up at each press: a settings program installed meanwhile is used at once.
    const auto settings = findFirst(bluetoothSettingsPrograms());
    if (settings && launcher_.startDetached(settings->first, settings->second)) {
        return;
    }
    BluetoothMIDIWindow::show();
}

void BluetoothMIDIButton::openMIDIConnections() {
    // Whether the editor starts is its own business; a failure leaves nothing to report.
    if (patchbay_) {
        launcher_.startDetached(patchbay_->first, patchbay_->second);
    }
}

} // namespace veltoria
