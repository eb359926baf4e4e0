#pragma once

#include "app/platform/program_launcher.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;

namespace veltoria {

/// A desktop program and the fixed arguments that open the part of it we want.
struct DesktopProgram {
    QString name;
    QStringList arguments;
};

/// The one window of our own that explains pairing a Bluetooth MIDI device on Linux, shown
/// when no Bluetooth settings program is installed. Created on first use and kept as long as
/// the main window, so there is never more than one. It is a window of the main window, which
/// it does not block: the window manager keeps it over that window and with it.
class BluetoothMIDIWindow {
public:
    /// Creates the window on the first call, then shows it, raised and active, as a window of
    /// `from`'s window; when it was not open yet it opens centred over that window. Main thread.
    static void show(QWidget* from);
    /// The window, or null before the first `show`.
    static QWidget* window();
};

/// Opens the computer's Bluetooth settings to pair the instrument over Bluetooth MIDI (or our
/// own explanation when there are none), and the installed MIDI connection editor, with a
/// caption on what Bluetooth carries.
class BluetoothMIDIButton : public QWidget {
    Q_OBJECT

public:
    /// Bluetooth settings programs, tried in this order.
    static const std::vector<DesktopProgram>& bluetoothSettingsPrograms();
    /// MIDI connection editors (patchbays), tried in this order.
    static const std::vector<DesktopProgram>& midiConnectionPrograms();

    /// Looks the MIDI connection editor up once, now, and hides its button when none is
    /// installed; the Bluetooth settings program is looked up at each press.
    explicit BluetoothMIDIButton(QWidget* parent = nullptr);
    BluetoothMIDIButton(ProgramLauncher launcher, QWidget* parent = nullptr);

    QPushButton* bluetoothButton() const { return bluetooth_; }
    QPushButton* midiConnectionsButton() const { return connections_; }

private:
    void openBluetoothSettings();
    void openMIDIConnections();
    std::optional<std::pair<QString, QStringList>>
    findFirst(const std::vector<DesktopProgram>& programs) const;

    ProgramLauncher launcher_;
    QPushButton* bluetooth_;
    QPushButton* connections_;
    std::optional<std::pair<QString, QStringList>> patchbay_;
};

} // namespace veltoria
