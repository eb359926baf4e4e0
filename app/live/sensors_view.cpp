/*
 * Builds the Sensors tab as one column of parts and keeps them in step with the device link. The
 * constructor builds every part once, in top-to-bottom order, and then calls `refresh`. After
 * that, `refresh` runs through a RefreshGate whenever the link reports a change. `refresh` shows
 * or hides parts by the chosen page and by whether the session has content to show, and updates
 * only the parts left visible. The chosen page goes to the settings as text and is read back at
 * construction; the show and hide events set the link's visibility flag.
 */
#include "app/live/sensors_view.h"

#include "app/live/csv_export.h"
#include "app/live/events_panel.h"
#include "app/live/health_panel.h"
#include "app/live/line_chart.h"
#include "app/live/mic_test_panel.h"
#include "app/live/motion_overview.h"
#include "app/live/segmented_picker.h"
#include "app/live/status_banner.h"
#include "app/live/touch_panel.h"
#include "app/live/unavailable_notes.h"
#include "app/look/adaptive_row.h"
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/column_page.h"
#include "app/look/focus_ring.h"
#include "app/look/navigation_bar.h"
#include "app/look/refresh_gate.h"
#include "app/look/toggle_switch.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/wheel_guard.h"
#include "app/look/widget_sync.h"
#include "app/model/app_model.h"
#include "kit/live/line_chart_plot.h"
#include "kit/live/status_banner_info.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

namespace {

using Panel = HardwareSummary::SensorPanel;

// Maximum widths for the page picker and the rate row.
constexpr int pickerMaxWidth = 320;
constexpr int rateMaxWidth = 140;
// The touch panel beside the orientation chart, and alone without the motion sensor.
constexpr int touchBesideWidth = 360;
// Passed to `arrangeTouch`, which caps the touch panel at 480 when the orientation block is
// hidden.
constexpr int touchAloneWidth = 480;
// The narrowest the orientation chart is worth drawing beside the touch panel.
constexpr int orientationMinimumWidth = 280;

// A linear search, enough for a short list of panels.
bool has(const std::vector<Panel>& panels, Panel panel) {
    return std::find(panels.begin(), panels.end(), panel) != panels.end();
}

} // namespace

// Only `charts` has its own text; every other page maps to "overview".
std::string_view rawValue(SensorsPage page) {
    return page == SensorsPage::charts ? "charts" : "overview";
}

// The match is exact: a missing value, or any text other than "charts", gives the overview.
SensorsPage sensorsPage(const std::optional<std::string>& raw) {
    return raw && *raw == rawValue(SensorsPage::charts) ? SensorsPage::charts
                                                        : SensorsPage::overview;
}

// `page_` is read from the settings before any widget is built, so the first `refresh` already
// shows the stored page. `export_` is parented to the view.
SensorsView::SensorsView(AppModel& model, FileDialogs& files, QWidget* parent)
    : QWidget(parent), model_(model), link_(model.link()),
      page_(sensorsPage(model.settings().stringValue(pageKey))),
      export_(new CSVExport(files, QString::fromLatin1(exportFileName), this)) {
    setWindowTitle(QStringLiteral("Sensors"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTitleBar());

    // The order of `addWidget` calls below is the order of the parts on screen, top to bottom.
    auto* page = new ColumnPage;
    QVBoxLayout* column = page->column();
    column->setSpacing(16);
    column->addWidget(buildPicker(), 0, Qt::AlignLeft);
    column->addWidget(buildControls());
    banner_ = new StatusBanner(link_);
    column->addWidget(banner_);
    overview_ = new MotionOverview(link_, model_.sound());
    column->addWidget(overview_);
    column->addWidget(buildDashboard());
    micPanel_ = new MicTestPanel(model_.mic(), link_);
    column->addWidget(micPanel_);
    unavailable_ = new UnavailableNotes(link_);
    column->addWidget(unavailable_);
    column->addStretch(1);
    outer->addWidget(page, 1);
    veltoriaGround(this);

    // When an export ends, the Export button is enabled again through `refreshControls`.
    connect(export_, &CSVExport::finished, this, &SensorsView::refreshControls);
    // Later refreshes come from the link's `changed` signal, passed through the gate.
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    // One direct refresh, so the parts match the link before its first change.
    refresh();
}

// Choosing the current page again does nothing: it neither writes the setting nor refreshes.
void SensorsView::setPage(SensorsPage page) {
    if (page == page_) {
        return;
    }
    page_ = page;
    model_.settings().setString(pageKey, std::string(rawValue(page)));
    refresh();
}

QWidget* SensorsView::buildTitleBar() {
    auto* bar = new NavigationBar;
    bar->setPage(windowTitle(), std::nullopt);
    return bar;
}

QWidget* SensorsView::buildPicker() {
    picker_ = new SegmentedPicker;
    picker_->setObjectName(QStringLiteral("pagePicker"));
    picker_->setAccessibleName(QStringLiteral("View"));
    picker_->setMaximumWidth(pickerMaxWidth);
    picker_->addSegment(QStringLiteral("Overview"), static_cast<int>(SensorsPage::overview));
    picker_->addSegment(QStringLiteral("Charts"), static_cast<int>(SensorsPage::charts));
    // The segment ids are the enum's values, so casting the id back gives the page.
    connect(picker_, &SegmentedPicker::picked, this,
            [this](int id) { setPage(static_cast<SensorsPage>(id)); });
    return picker_;
}

QWidget* SensorsView::buildControls() {
    controls_ = new QWidget;
    controls_->setObjectName(QStringLiteral("controls"));
    auto* column = new QVBoxLayout(controls_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new AdaptiveRow({12, Qt::AlignVCenter}, {8, Qt::AlignLeft});

    stream_ = new ToggleSwitch(QStringLiteral("Stream"));
    stream_->setObjectName(QStringLiteral("stream"));
    stream_->setToolTip(QStringLiteral("Ask the device for telemetry while this view is open"));
    // The switch only asks the link; `refreshControls` then sets the switch from the link's state.
    connect(stream_, &ToggleSwitch::clicked, this, [this](bool on) { link_.setSensorsLive(on); });
    row->addWidget(stream_);

    auto* rate = new QWidget;
    auto* rateRow = new QHBoxLayout(rate);
    rateRow->setContentsMargins(0, 0, 0, 0);
    rateRow->setSpacing(6);
    rateRow->addWidget(new QLabel(QStringLiteral("Rate")));
    rate_ = new QComboBox;
    rate_->setAccessibleName(QStringLiteral("Rate"));
    WheelGuard::guard(rate_);
    FocusRing::install(rate_, FocusRing::fieldRadius);
    rate_->setMaximumWidth(rateMaxWidth);
    // Each item's data holds its rate in Hz, so `activated` and `findData` both map between index
    // and rate.
    for (int hz : rates) {
        rate_->addItem(QStringLiteral("%1 Hz").arg(hz), hz);
    }
    // `activated` fires only on a user's choice, not on `setCurrentIndex`, so `refreshControls`
    // does not echo the rate back to the link.
    connect(rate_, &QComboBox::activated, this,
            [this](int index) { link_.setTelemetryRateHz(rate_->itemData(index).toInt()); });
    rateRow->addWidget(rate_);
    row->addWidget(rate);

    pause_ = new SecondaryButton;
    pause_->setObjectName(QStringLiteral("pause"));
    // This flips the link's paused flag; the button's text follows it in `refreshControls`.
    connect(pause_, &QPushButton::clicked, this,
            [this] { link_.setSensorsPaused(!link_.sensorsPaused()); });
    row->addWidget(pause_);
    auto* reset = new SecondaryButton(QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("reset"));
    connect(reset, &QPushButton::clicked, this, [this] { link_.resetSensors(); });
    row->addWidget(reset);
    exportButton_ = new SecondaryButton(QStringLiteral("Export CSV\u2026"));
    exportButton_->setObjectName(QStringLiteral("export"));
    connect(exportButton_, &QPushButton::clicked, this, &SensorsView::exportCSV);
    row->addWidget(exportButton_);

    column->addWidget(row);
    column->addWidget(export_->errorLabel());
    return controls_;
}

QWidget* SensorsView::buildDashboard() {
    dashboard_ = new QWidget;
    dashboard_->setObjectName(QStringLiteral("dashboard"));
    auto* column = new QVBoxLayout(dashboard_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const TelemetryModel& history = link_.telemetry();
    // All three charts read the same telemetry history of the link.
    acceleration_ = new LineChart(SensorCharts::acceleration(), history);
    rotation_ = new LineChart(SensorCharts::rotationRate(), history);
    column->addWidget(acceleration_);
    column->addWidget(rotation_);

    // The orientation block needs at least 280 and the touch panel 360 to sit side by side. Each
    // time the row arranges itself, `arrangeTouch` resets the panel's width cap.
    orientationRow_ = new AdaptiveRow({16, Qt::AlignTop}, {16, {}});
    orientationRow_->addWidget(buildOrientation(), orientationMinimumWidth, 1);
    touch_ = new TouchPanel;
    touch_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    orientationRow_->addWidget(touch_, touchBesideWidth, 1);
    connect(orientationRow_, &AdaptiveRow::arranged, this, &SensorsView::arrangeTouch);
    column->addWidget(orientationRow_);

    health_ = new HealthPanel(link_);
    events_ = new EventsPanel(link_);
    column->addWidget(health_);
    column->addWidget(events_);
    return dashboard_;
}

QWidget* SensorsView::buildOrientation() {
    orientationBlock_ = new QWidget;
    orientationBlock_->setObjectName(QStringLiteral("orientationBlock"));
    orientationBlock_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(orientationBlock_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    orientation_ = new LineChart(SensorCharts::orientation(), link_.telemetry());
    column->addWidget(orientation_);
    column->addWidget(Typography::label(QString::fromUtf8(SensorCharts::orientationNote),
                                        TextStyle::caption, Color::secondary()));
    return orientationBlock_;
}

void SensorsView::refresh() {
    // The picker is set without emitting `picked`. The stream controls, the microphone panel and
    // the unavailable notes depend only on the page. The overview and the dashboard also need the
    // session to have content.
    const bool charts = page_ == SensorsPage::charts;
    picker_->setCurrent(static_cast<int>(page_));
    syncShown(controls_, charts);
    if (charts) {
        refreshControls();
    }
    banner_->refresh();
    const ConfigSession& session = link_.session();
    const bool content = StatusBannerInfo::showsContent(session.isReady(), session.hello());
    const std::vector<Panel> panels = link_.hardware().sensorPanels();
    syncShown(overview_, content && !charts);
    syncShown(dashboard_, content && charts);
    if (content && charts) {
        // Only a dashboard that is shown gets refreshed, so hidden charts cost nothing.
        refreshDashboard(panels);
    }
    // Shown on the Charts page whenever the board lists a microphone, even when there is no
    // session content.
    syncShown(micPanel_, charts && has(panels, Panel::microphone));
    syncShown(unavailable_, charts);
    if (charts) {
        unavailable_->refresh();
    }
}

void SensorsView::refreshControls() {
    syncChecked(stream_, link_.sensorsLive());
    // A rate not in `rates` gives −1, and setting −1 leaves the box with nothing selected.
    const int index = rate_->findData(link_.telemetryRateHz());
    if (rate_->currentIndex() != index) {
        // Blocked so that other listeners on the combo box see no change made from code.
        const QSignalBlocker quiet(rate_);
        rate_->setCurrentIndex(index);
    }
    const QString pause =
        link_.sensorsPaused() ? QStringLiteral("Resume display") : QStringLiteral("Pause display");
    // Set only when the text differs, so a refresh with nothing new leaves the button alone.
    if (pause_->text() != pause) {
        pause_->setText(pause);
    }
    // Export needs some history and no export already under way.
    syncEnabled(exportButton_, !link_.telemetry().points().empty() && !export_->exporting());
}

void SensorsView::refreshDashboard(const std::vector<HardwareSummary::SensorPanel>& panels) {
    const bool motion = has(panels, Panel::motion);
    const bool strip = has(panels, Panel::linearSensor);
    const TelemetryModel& history = link_.telemetry();
    const ConfigSession& session = link_.session();
    // The time axis's end and the gap after which a line breaks are worked out once here and
    // shared by all three charts.
    const double end =
        LineChartPlot::end(link_.sensorsPaused(), history.lastHostTime(), link_.clock());
    const double breakAfter = LineChartPlot::breakInterval(
        LineChartPlot::streamRate(session.telemetryRate(), link_.telemetryRateHz()));

    syncShown(acceleration_, motion);
    syncShown(rotation_, motion);
    syncShown(orientationBlock_, motion);
    syncShown(touch_, strip);
    // The row is shown while either of its two parts is.
    syncShown(orientationRow_, motion || strip);
    if (motion) {
        for (LineChart* chart : {acceleration_, rotation_, orientation_}) {
            chart->refresh(end, breakAfter);
        }
    }
    if (strip) {
        touch_->setFrame(history.latest());
    }
    // Called here as well, because hiding or showing the orientation block changes the touch
    // panel's cap even when the row does not re-arrange.
    arrangeTouch();
    health_->refresh();
    events_->refresh();
}

void SensorsView::arrangeTouch() {
    // With the orientation block hidden the cap is 480; side by side it is 360; when the two are
    // stacked there is no cap.
    int width = QWIDGETSIZE_MAX; // under the orientation block: the full width
    if (orientationBlock_->isHidden()) {
        width = touchAloneWidth;
    } else if (orientationRow_->isRow()) {
        width = touchBesideWidth;
    }
    if (touch_->maximumWidth() != width) {
        touch_->setMaximumWidth(width);
    }
}

void SensorsView::exportCSV() {
    // The CSV text is taken from the history at the moment of the click. The controls refresh at
    // once, so the button is disabled while the export runs.
    export_->start(CSVDocument{link_.telemetry().csv()});
    refreshControls();
}

void SensorsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag is set only when it changes, so showing the view again does not set it twice.
    if (!link_.sensorsVisible()) {
        link_.setSensorsVisible(true);
    }
}

void SensorsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window stays on screen as far as the stream goes.
    if (!event->spontaneous() && link_.sensorsVisible()) {
        link_.setSensorsVisible(false);
    }
}

} // namespace veltoria
