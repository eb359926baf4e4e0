#pragma once

#include "app/look/column_page.h"
#include "app/platform/file_dialogs.h"

#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace veltoria {

class DeviceLink;
class SoundEditing;
class CSVExport;
class ChannelPanel;
class EventList;
class TickLabel;
class ToggleSwitch;

/// The Settings page "MIDI Monitor": what the chosen MIDI source sends, as counters, a line
/// relating the shown channel to the instrument's channels, the live state of one channel and
/// the log, newest first; with the channel choice, pause, the two hide switches, clearing and
/// a CSV export of the log. Everything but the export lives in the link, so it survives
/// leaving the page. Read-only towards the instrument.
///
/// The log fills the page below the rest; where the window is too short for the rest and the
/// log's least height, the page scrolls, so that its wrapped texts keep every line.
///
/// It redraws from the link at most once per event-loop turn while on screen. Main thread
/// only.
class MonitorView : public ColumnPage {
    Q_OBJECT

public:
    static constexpr const char* exportFileName = "velto-midi-log.csv";

    /// Builds the page over `link`, with the channels of `sound`; `files` asks where the export
    /// goes. All three outlive the view.
    MonitorView(DeviceLink& link, SoundEditing& sound, FileDialogs& files,
                QWidget* parent = nullptr);

    /// The name of the monitored source, or "none": shown in the header and written into the
    /// CSV's port column.
    QString portName() const;

    ChannelPanel* channelPanel() const { return channel_; }
    /// Chooses the channel whose live state the panel shows.
    QComboBox* channelPicker() const { return channelPicker_; }
    EventList* eventList() const { return list_; }
    CSVExport* csvExport() const { return export_; }

private:
    QWidget* buildControls();
    QWidget* buildChannelChoice();
    void refresh();

    DeviceLink& link_;
    SoundEditing& sound_;
    CSVExport* export_;
    QComboBox* channelPicker_ = nullptr;
    ToggleSwitch* pause_ = nullptr;
    ToggleSwitch* hideRealtime_ = nullptr;
    ToggleSwitch* hideVeltoSysEx_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    TickLabel* header_;
    QLabel* hint_;
    TickLabel* channelLine_;
    ChannelPanel* channel_;
    EventList* list_;
};

} // namespace veltoria
