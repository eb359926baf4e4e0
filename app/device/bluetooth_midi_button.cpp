/*
 * Offers two buttons. One launches the first Bluetooth settings program found, falling back to a
 * built-in pairing guide. The other launches a MIDI patchbay, which is found once at construction.
 * Lookup and launching go through the held ProgramLauncher, and findFirst walks a fixed list in
 * order. The guide window is one instance held in a function-local QPointer. It is created on
 * first show, reparented when shown from another top-level window, centred only when not already
 * visible, and deleted when the application is about to quit.
 */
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
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

namespace {

// The QPointer becomes null once the window is deleted, so the next show builds a fresh one.
QPointer<QWidget>& pairingWindow() {
    static QPointer<QWidget> window;
    return window;
}

QLabel* commandLabel(const QString& commands) {
    QLabel* label = Typography::label(commands, TextStyle::callout, Color::Veltoria::ashLight());
    label->setFont(Typography::monospaced(TextStyle::callout));
    label->setWordWrap(false);
    // The commands are selectable for copying. With no word wrap, each command stays on its own
    // line, indented 12 pixels.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(12, 0, 0, 0);
    return label;
}

// A dialog of `host`'s: on top of it, and placed over it by the window manager too.
QWidget* makePairingWindow(QWidget* host) {
    // A Qt::Dialog child of host is its own top-level window but is still owned by host, so it is
    // deleted with host.
    auto* window = new QWidget(host, Qt::Dialog);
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
    // It goes with the application rather than outliving it, and closing the main window quits
    // even while it is open.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window,
                     &QObject::deleteLater);
    return window;
}

// Moves `window` so that it stands centred over `host`, held to the screen that shows `host`.
void centreOver(QWidget* window, const QWidget* host) {
    // The size the text needs, which the first showing would give it.
    if (QLayout* layout = window->layout()) {
        // Activating the layout applies its size constraints now, so window->size() below reflects
        // the contents rather than only the 480 by 400 given at creation.
        layout->activate();
    }
    // The window's frame, unknown before its first showing, is taken to be as large as the
    // host's.
    const QSize frame = host->frameGeometry().size() - host->size();
    // The rectangle is the outer frame: window size plus the host's frame margins, centred on the
    // host frame's centre.
    QRect place(QPoint(), window->size() + frame);
    place.moveCenter(host->frameGeometry().center());
    const QRect screen = host->screen()->availableGeometry();
    // The rectangle is clamped into the available screen area. std::max keeps the upper bound at
    // least the lower one, because std::clamp requires lo <= hi, so a window wider than the screen
    // is pinned to the left edge. For example, with a screen spanning 0..1919, a width of 500 and
    // a left of 1600, the bound is 1420, so left becomes 1420.
    place.moveLeft(std::clamp(place.left(), screen.left(),
                              std::max(screen.left(), screen.right() + 1 - place.width())));
    place.moveTop(std::clamp(place.top(), screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - place.height())));
    // QWidget::move positions the frame, matching the frame-sized rectangle computed above.
    window->move(place.topLeft());
}

} // namespace

void BluetoothMIDIWindow::show(QWidget* from) {
    // The top-level window of `from` is used, so the guide sits over the main window whichever
    // widget asked.
    QWidget* host = from->window();
    QPointer<QWidget>& window = pairingWindow();
    if (window.isNull()) {
        window = makePairingWindow(host);
    } else if (window->parentWidget() != host) {
        // Passing the window's own flags keeps it a Dialog, since setParent otherwise resets the
        // flags. setParent also hides the widget, so the visibility test below then recentres it.
        window->setParent(host, window->windowFlags());
    }
    // Only a window that is not open is recentred; an open one stays where it is.
    if (!window->isVisible()) {
        centreOver(window, host);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* BluetoothMIDIWindow::window() {
    return pairingWindow().data();
}

const std::vector<DesktopProgram>& BluetoothMIDIButton::bluetoothSettingsPrograms() {
    // Built once on first call; list order is the lookup order.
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
    // The button is hidden when no patchbay was found; nothing checks again later.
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
        // An empty path means the program is not installed, and the first one found wins.
        if (!path.isEmpty()) {
            return std::make_pair(path, program.arguments);
        }
    }
    return std::nullopt;
}

void BluetoothMIDIButton::openBluetoothSettings() {
    // Looked up at each press: a settings program installed meanwhile is used at once.
    const auto settings = findFirst(bluetoothSettingsPrograms());
    // If no settings program is found or it fails to start, the guide window is shown instead.
    if (settings && launcher_.startDetached(settings->first, settings->second)) {
        return;
    }
    BluetoothMIDIWindow::show(this);
}

void BluetoothMIDIButton::openMIDIConnections() {
    // Whether the editor starts is its own business; a failure leaves nothing to report.
    if (patchbay_) {
        launcher_.startDetached(patchbay_->first, patchbay_->second);
    }
}

} // namespace veltoria
