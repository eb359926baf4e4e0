#include "app/live/monitor_view.h"

#include "app/live/channel_panel.h"
#include "app/live/csv_export.h"
#include "app/live/event_list.h"
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/refresh_gate.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"
#include "app/model/app_model.h"
#include "kit/live/monitor_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

namespace {

constexpr int channelPickerMaxWidth = 160;

QLabel* captionLine(const char* name) {
    QLabel* line = Typography::label({}, TextStyle::caption, Color::secondary());
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

// Lets the controls' row scroll sideways, without scroll bars, when the page is narrow.
QScrollArea* sidewaysScroller(QWidget* row) {
    auto* scroller = new QScrollArea;
    scroller->setWidget(row);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFixedHeight(row->sizeHint().height());
    scroller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    veltoriaGround(scroller);
    return scroller;
}

} // namespace

MonitorView::MonitorView(AppModel& model, FileDialogs& files, QWidget* parent)
    : QWidget(parent), model_(model),
      export_(new CSVExport(files, QString::fromLatin1(exportFileName), this)),
      header_(captionLine("header")), hint_(captionLine("hint")),
      channelLine_(captionLine("channelLine")), channel_(new ChannelPanel),
      list_(new EventList(model.monitor())) {
    setWindowTitle(QStringLiteral("MIDI Monitor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(12);
    column->addWidget(sidewaysScroller(buildControls()));
    column->addWidget(export_->errorLabel());
    column->addWidget(header_);
    hint_->setText(QString::fromUtf8(MonitorTexts::chooseSourceHint));
    column->addWidget(hint_);
    column->addWidget(channelLine_);
    column->addWidget(channel_);
    QLabel* explanation = captionLine("explanation");
    explanation->setText(QString::fromUtf8(MonitorTexts::explanation));
    column->addWidget(explanation);
    column->addWidget(list_, 1);
    veltoriaGround(this);

    connect(export_, &CSVExport::finished, this, &MonitorView::refresh);
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&model_, &AppModel::changed);
    refresh();
}

QWidget* MonitorView::buildControls() {
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("controls"));
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    row->addWidget(new QLabel(QStringLiteral("Channel")));
    channelPicker_ = new QComboBox;
    channelPicker_->setAccessibleName(QStringLiteral("Channel"));
    channelPicker_->setMaximumWidth(channelPickerMaxWidth);
    for (int channel = 0; channel < 16; ++channel) {
        channelPicker_->addItem(QStringLiteral("Ch %1").arg(channel + 1), channel);
    }
    connect(channelPicker_, &QComboBox::activated, this,
            [this](int index) { model_.setMonitorChannel(index); });
    row->addWidget(channelPicker_);

    pause_ = new QCheckBox(QStringLiteral("Pause"));
    connect(pause_, &QCheckBox::toggled, this, [this](bool on) { model_.setMonitorPaused(on); });
    hideRealtime_ = new QCheckBox(QStringLiteral("Hide clock / real-time"));
    connect(hideRealtime_, &QCheckBox::toggled, this, [this](bool on) {
        model_.modifyMonitor([on](MonitorModel& monitor) { monitor.hideRealtime = on; });
    });
    hideVeltoSysEx_ = new QCheckBox(QStringLiteral("Hide Velto sensor SysEx"));
    connect(hideVeltoSysEx_, &QCheckBox::toggled, this, [this](bool on) {
        model_.modifyMonitor([on](MonitorModel& monitor) { monitor.hideVeltoSysEx = on; });
    });
    auto* clear = new SecondaryButton(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("clear"));
    connect(clear, &QPushButton::clicked, this,
            [this] { model_.modifyMonitor([](MonitorModel& monitor) { monitor.clear(); }); });
    exportButton_ = new SecondaryButton(QStringLiteral("Export\u2026"));
    exportButton_->setObjectName(QStringLiteral("export"));
    connect(exportButton_, &QPushButton::clicked, this, [this] {
        export_->start(CSVDocument{model_.monitor().csv(portName().toStdString())});
        refresh();
    });
    for (QWidget* control : {static_cast<QWidget*>(pause_), static_cast<QWidget*>(hideRealtime_),
                             static_cast<QWidget*>(hideVeltoSysEx_), static_cast<QWidget*>(clear),
                             static_cast<QWidget*>(exportButton_)}) {
        row->addWidget(control);
    }
    row->addStretch(1);
    return controls;
}

QString MonitorView::portName() const {
    return QString::fromStdString(MonitorTexts::portName(model_.source(model_.monitorSourceID())));
}

void MonitorView::refresh() {
    const MonitorModel& monitor = model_.monitor();
    const int channel = model_.monitorChannel();
    if (channelPicker_->currentIndex() != channel) {
        const QSignalBlocker quiet(channelPicker_);
        channelPicker_->setCurrentIndex(channel);
    }
    syncChecked(pause_, model_.monitorPaused());
    syncChecked(hideRealtime_, monitor.hideRealtime);
    syncChecked(hideVeltoSysEx_, monitor.hideVeltoSysEx);
    syncEnabled(exportButton_, !monitor.history.empty() && !export_->exporting());

    syncText(header_, QString::fromStdString(MonitorTexts::header(monitor, portName().toStdString(),
                                                                  model_.monitorPaused())));
    syncShown(hint_, !model_.monitorSourceID());
    // What the instrument confirmed, else the sound being edited.
    const ConfigSession& session = model_.session();
    const DeviceConfig& config =
        session.acknowledged() ? *session.acknowledged() : model_.sound().draft();
    syncText(channelLine_,
             QString::fromStdString(MonitorTexts::channelLine(channel, config, monitor)));
    const auto index = static_cast<std::size_t>(std::clamp(channel, 0, 15));
    channel_->setState(monitor.channels[index], config[VeltoParam::bendRange]);
    list_->refresh();
}

} // namespace veltoria
