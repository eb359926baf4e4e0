#pragma once

#include "app/platform/file_dialogs.h"
#include "kit/link/hardware_summary.h"

#include <QWidget>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltoria {

class AdaptiveRow;
class AppModel;
class DeviceLink;
class CSVExport;
class EventsPanel;
class HealthPanel;
class LineChart;
class MicTestPanel;
class MotionOverview;
class SegmentedPicker;
class StatusBanner;
class ToggleSwitch;
class TouchPanel;
class UnavailableNotes;

/// The two pages of the Sensors tab.
enum class SensorsPage { overview, charts };

/// "overview" or "charts", as the page is stored.
std::string_view rawValue(SensorsPage page);
/// The page a stored text names; anything else, or nothing, reads as the overview.
SensorsPage sensorsPage(const std::optional<std::string>& raw);

/// The Sensors tab: the page picker, the stream controls (Charts page), the status banner and
/// the chosen page: the motion overview, or the line charts with the touch, health and events
/// panels, the microphone test (when the board offers it) and what the board cannot measure. It
/// sets the link's visibility flag while on screen, drives the stream only through the link's
/// switches, and exports the sensor history as CSV.
///
/// It redraws from the link at most once per event-loop turn while on screen, which the
/// link's clock makes up to 30 times a second; a redraw changes texts and repaints, never
/// rebuilds widgets. Main thread only.
class SensorsView : public QWidget {
    Q_OBJECT

public:
    /// The user setting that keeps the chosen page.
    static constexpr const char* pageKey = "sensorsPage";
    static constexpr const char* exportFileName = "velto-sensors.csv";
    /// The stream rates the Rate picker offers, in Hz.
    static constexpr int rates[] = {10, 25, 50, 100};

    /// Builds the tab over the link and, for its pages, the microphone test, the sound being
    /// edited and the page chosen last, all of `model`; `files` asks where exports go. Both
    /// outlive the view.
    SensorsView(AppModel& model, FileDialogs& files, QWidget* parent = nullptr);

    SensorsPage page() const { return page_; }
    /// Shows `page` and keeps it for the next start.
    void setPage(SensorsPage page);

    StatusBanner* banner() const { return banner_; }
    MotionOverview* motionOverview() const { return overview_; }
    LineChart* accelerationChart() const { return acceleration_; }
    LineChart* rotationChart() const { return rotation_; }
    LineChart* orientationChart() const { return orientation_; }
    TouchPanel* touchPanel() const { return touch_; }
    HealthPanel* healthPanel() const { return health_; }
    EventsPanel* eventsPanel() const { return events_; }
    UnavailableNotes* unavailableNotes() const { return unavailable_; }
    MicTestPanel* micTestPanel() const { return micPanel_; }
    CSVExport* csvExport() const { return export_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildTitleBar();
    QWidget* buildPicker();
    QWidget* buildControls();
    QWidget* buildDashboard();
    QWidget* buildOrientation();
    void refresh();
    void refreshControls();
    void refreshDashboard(const std::vector<HardwareSummary::SensorPanel>& panels);
    void arrangeTouch();
    void exportCSV();

    AppModel& model_;
    DeviceLink& link_;
    SensorsPage page_;
    SegmentedPicker* picker_ = nullptr;
    QWidget* controls_ = nullptr;
    ToggleSwitch* stream_ = nullptr;
    QComboBox* rate_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    CSVExport* export_;
    StatusBanner* banner_ = nullptr;
    MotionOverview* overview_ = nullptr;
    QWidget* dashboard_ = nullptr;
    LineChart* acceleration_ = nullptr;
    LineChart* rotation_ = nullptr;
    LineChart* orientation_ = nullptr;
    QWidget* orientationBlock_ = nullptr;
    AdaptiveRow* orientationRow_ = nullptr;
    TouchPanel* touch_ = nullptr;
    HealthPanel* health_ = nullptr;
    EventsPanel* events_ = nullptr;
    MicTestPanel* micPanel_ = nullptr;
    UnavailableNotes* unavailable_ = nullptr;
};

} // namespace veltoria
