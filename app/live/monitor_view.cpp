/*
 * Assembles the MIDI monitor page from the link's monitor model and keeps every control and text
 * in line with it. The constructor stacks the controls, the export's error line, the header, the
 * hint, the channel choice, the channel line, the channel panel and an explanation, and gives the
 * event log the remaining height. User actions write to the link, not to the widgets. refresh then
 * reads the link back; it runs once at construction, on each link change through a refresh gate,
 * and after each export finishes. The channel line and panel describe the configuration the
 * instrument acknowledged when there is one, else the edited draft.
 */
#include "app/live/monitor_view.h"

#include "app/live/channel_panel.h"
#include "app/live/csv_export.h"
#include "app/live/event_list.h"
#include "app/live/tick_label.h"
#include "app/look/adaptive_row.h"
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/column_page.h"
#include "app/look/focus_ring.h"
#include "app/look/refresh_gate.h"
#include "app/look/toggle_switch.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/wheel_guard.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"
#include "app/model/sound_editing.h"
#include "kit/live/monitor_texts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

namespace {

constexpr int channelPickerMaxWidth = 160;
constexpr int controlSpacing = 12;

QLabel* captionLine(const char* name) {
    QLabel* line = Typography::label({}, TextStyle::caption, Color::secondary());
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

// A caption line whose text changes with what arrives: a new text only repaints it, and lays
// out the page only when it needs another number of lines.
TickLabel* changingCaptionLine(const char* name) {
    auto* line = new TickLabel;
    line->setObjectName(QString::fromLatin1(name));
    line->setWordWrap(true);
    Typography::apply(line, TextStyle::caption);
    setForeground(line, Color::secondary());
    return line;
}

// A row of widgets with no margins, `spacing` apart.
QWidget* rowOf(std::initializer_list<QWidget*> widgets, int spacing) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    return row;
}

} // namespace

// The export helper is parented to the view; the other widgets are created without a parent and
// are adopted when added to the column.
MonitorView::MonitorView(DeviceLink& link, SoundEditing& sound, FileDialogs& files, QWidget* parent)
    : ColumnPage(parent), link_(link), sound_(sound),
      export_(new CSVExport(files, QString::fromLatin1(exportFileName), this)),
      header_(changingCaptionLine("header")), hint_(captionLine("hint")),
      channelLine_(changingCaptionLine("channelLine")), channel_(new ChannelPanel),
      list_(new EventList(link.monitor())) {
    setWindowTitle(QStringLiteral("MIDI Monitor"));
    QVBoxLayout* column = this->column();
    column->setSpacing(12);
    column->addWidget(buildControls());
    column->addWidget(export_->errorLabel());
    column->addWidget(header_);
    hint_->setText(QString::fromUtf8(MonitorTexts::chooseSourceHint));
    column->addWidget(hint_);
    // The channel choice picks what the panel below shows, not what the log keeps: it stands
    // with the panel.
    column->addWidget(buildChannelChoice());
    column->addWidget(channelLine_);
    column->addWidget(channel_);
    QLabel* explanation = captionLine("explanation");
    explanation->setText(QString::fromUtf8(MonitorTexts::explanation));
    column->addWidget(explanation);
    // The log takes the height the rest leaves.
    column->addWidget(list_, 1);

    // The export button's enabled state depends on export_->exporting(), so a finished export
    // triggers a refresh.
    connect(export_, &CSVExport::finished, this, &MonitorView::refresh);
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    refresh();
}

QWidget* MonitorView::buildChannelChoice() {
    channelPicker_ = new QComboBox;
    channelPicker_->setAccessibleName(QStringLiteral("Channel shown live"));
    WheelGuard::guard(channelPicker_);
    FocusRing::install(channelPicker_, FocusRing::fieldRadius);
    channelPicker_->setMaximumWidth(channelPickerMaxWidth);
    // The picker has sixteen items, labelled 1 to 16, each carrying its 0-based channel as data,
    // so a row index equals its channel number.
    for (int channel = 0; channel < 16; ++channel) {
        channelPicker_->addItem(QStringLiteral("Ch %1").arg(channel + 1), channel);
    }
    connect(channelPicker_, &QComboBox::activated, this,
            [this](int index) { link_.setMonitorChannel(index); });
    auto* label = new QLabel(QStringLiteral("Live state of"));
    label->setBuddy(channelPicker_);

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("channelChoice"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(label);
    layout->addWidget(channelPicker_);
    layout->addStretch(1);
    return row;
}

QWidget* MonitorView::buildControls() {
    pause_ = new ToggleSwitch(QStringLiteral("Pause"));
    connect(pause_, &ToggleSwitch::clicked, this, [this](bool on) { link_.setMonitorPaused(on); });
    hideRealtime_ = new ToggleSwitch(QStringLiteral("Hide clock / real-time"));
    connect(hideRealtime_, &ToggleSwitch::clicked, this, [this](bool on) {
        // The hide switches and Clear edit the model only through modifyMonitor's callback, while
        // pause has its own setter on the link.
        link_.modifyMonitor([on](MonitorModel& monitor) { monitor.hideRealtime = on; });
    });
    hideVeltoSysEx_ = new ToggleSwitch(QStringLiteral("Hide Velto sensor SysEx"));
    connect(hideVeltoSysEx_, &ToggleSwitch::clicked, this, [this](bool on) {
        link_.modifyMonitor([on](MonitorModel& monitor) { monitor.hideVeltoSysEx = on; });
    });
    auto* clear = new SecondaryButton(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("clear"));
    connect(clear, &QPushButton::clicked, this,
            [this] { link_.modifyMonitor([](MonitorModel& monitor) { monitor.clear(); }); });
    exportButton_ = new SecondaryButton(QStringLiteral("Export\u2026"));
    exportButton_->setObjectName(QStringLiteral("export"));
    connect(exportButton_, &QPushButton::clicked, this, [this] {
        // The CSV is built at click time from the current log, with the port name as its port
        // column. The following refresh then updates the button to reflect exporting().
        export_->start(CSVDocument{link_.monitor().csv(portName().toStdString())});
        refresh();
    });

    // One row where it fits the page's column; else the buttons go under the switches, so
    // that no control is cut off.
    auto* controls = new AdaptiveRow({controlSpacing, Qt::AlignVCenter}, {8, Qt::AlignLeft});
    controls->setObjectName(QStringLiteral("controls"));
    controls->addWidget(rowOf({pause_, hideRealtime_, hideVeltoSysEx_}, controlSpacing));
    controls->addWidget(rowOf({clear, exportButton_}, controlSpacing));
    return controls;
}

QString MonitorView::portName() const {
    // Looks the monitored source up by its ID and lets MonitorTexts turn it into the shown name.
    return QString::fromStdString(MonitorTexts::portName(link_.source(link_.monitorSourceID())));
}

void MonitorView::refresh() {
    const MonitorModel& monitor = link_.monitor();
    const int channel = link_.monitorChannel();
    // The picker is set only when it differs from the link, and with its signals blocked, so
    // mirroring the link cannot feed a change back.
    if (channelPicker_->currentIndex() != channel) {
        const QSignalBlocker quiet(channelPicker_);
        channelPicker_->setCurrentIndex(channel);
    }
    syncChecked(pause_, link_.monitorPaused());
    syncChecked(hideRealtime_, monitor.hideRealtime);
    syncChecked(hideVeltoSysEx_, monitor.hideVeltoSysEx);
    // Export needs a non-empty log and no export already running.
    syncEnabled(exportButton_, !monitor.history.empty() && !export_->exporting());

    header_->setText(QString::fromStdString(
        MonitorTexts::header(monitor, portName().toStdString(), link_.monitorPaused())));
    // The hint asking for a source is shown only while no source ID is set.
    syncShown(hint_, !link_.monitorSourceID());
    // What the instrument confirmed, else the sound being edited.
    const ConfigSession& session = link_.session();
    const DeviceConfig& config = session.acknowledged() ? *session.acknowledged() : sound_.draft();
    channelLine_->setText(
        QString::fromStdString(MonitorTexts::channelLine(channel, config, monitor)));
    // Clamping keeps the lookup inside the sixteen channel slots even if the link reports a
    // channel outside 0 to 15; for example, 20 reads slot 15.
    const auto index = static_cast<std::size_t>(std::clamp(channel, 0, 15));
    // The bend range comes from the same configuration the channel line was built from, so line
    // and panel agree.
    channel_->setState(monitor.channels[index], config[VeltoParam::bendRange]);
    // The event list reads the monitor itself and is refreshed on every page refresh.
    list_->refresh();
}

} // namespace veltoria
