/*
 * Builds the microphone test section and keeps it in step with the test and the link. The
 * constructor lays out a headline, a fixed caption, the offered controls and an unavailable
 * notice. Switch clicks go straight to the test and then call refresh. A refresh gate watching
 * both the link and the test also calls refresh, which reads everything back from the test and the
 * hello. The widgets therefore show only what refresh last wrote. The statistics row is a fixed
 * set of labels that showStatistics fills from the front and hides past the list's end.
 */
#include "app/live/mic_test_panel.h"

#include "app/live/mic_waveform.h"
#include "app/look/color.h"
#include "app/look/refresh_gate.h"
#include "app/look/toggle_switch.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"
#include "app/model/mic_test.h"
#include "kit/base/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdint>

namespace veltoria {

namespace {

constexpr int spacing = 8;
/// The statistics row holds the level and at most three counters.
constexpr int statisticsItems = 4;

QVBoxLayout* column(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Formats a middle dot, the value and the unit: 48000 and "Hz" give "· 48000 Hz". The cast matches
// %lld whatever type std::int64_t maps to.
QString counter(std::int64_t value, const char* unit) {
    return QString::fromStdString(cformat("\u00B7 %lld %s", static_cast<long long>(value), unit));
}

/// The statistics row: "Level %.0f%%" while the capture is on, else "Off", then the sample rate,
/// frame and drop counts, each only when it is 1 or more.
QStringList statistics(bool on, float level, std::int64_t sampleRate, std::int64_t frames,
                       std::int64_t dropped) {
    QStringList items;
    // The level is a fraction scaled to percent, so 0.374 prints as "Level 37%".
    items << (on ? QString::fromStdString(cformat("Level %.0f%%", level * 100.0))
                 : QStringLiteral("Off"));
    // Counts of zero or less are left out, so the list holds one to four items, and later items
    // move left into the freed slots.
    if (sampleRate >= 1) {
        items << counter(sampleRate, "Hz");
    }
    if (frames >= 1) {
        items << counter(frames, "blocks");
    }
    if (dropped >= 1) {
        items << counter(dropped, "dropped");
    }
    return items;
}

} // namespace

MicTestPanel::MicTestPanel(MicTest& mic, DeviceLink& link, QWidget* parent)
    : QWidget(parent), mic_(mic), link_(link) {
    setObjectName(QStringLiteral("micTestPanel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    QVBoxLayout* layout = column(this);
    layout->addWidget(Typography::label(QStringLiteral("Microphone"), TextStyle::headline));
    layout->addWidget(Typography::label(
        QStringLiteral("Testing only. This switch is not part of any instrument or configuration, "
                       "and it is off whenever the app starts."),
        TextStyle::caption, Color::secondary()));
    layout->addWidget(buildOffered());
    unavailable_ =
        Typography::label(QStringLiteral("This firmware does not offer microphone test capture."),
                          TextStyle::callout, Color::secondary());
    unavailable_->setObjectName(QStringLiteral("unavailable"));
    layout->addWidget(unavailable_);

    // A refused start leaves the test off: the switch snaps back at once.
    connect(capture_, &ToggleSwitch::clicked, this, [this](bool on) {
        mic_.setTest(on);
        // Reading the test back at once means the switch shows whatever state setTest kept,
        // without waiting for the gate.
        refresh();
    });
    connect(playthrough_, &ToggleSwitch::clicked, this, [this](bool on) {
        mic_.setPlaythrough(on);
        refresh();
    });
    // The gate runs refresh when either the link or the test signals a change; the direct call
    // below fills the widgets before any signal arrives.
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    gate->follow(&mic_, &MicTest::changed);
    refresh();
}

QWidget* MicTestPanel::buildOffered() {
    // The returned widget is reparented to the constructor's layout owner when that layout adds
    // it.
    offered_ = new QWidget;
    offered_->setObjectName(QStringLiteral("offered"));
    QVBoxLayout* layout = column(offered_);
    capture_ = new ToggleSwitch(QStringLiteral("Capture from the onboard microphone"));
    capture_->setObjectName(QStringLiteral("capture"));
    playthrough_ = new ToggleSwitch(QStringLiteral("Play through this computer"));
    playthrough_->setObjectName(QStringLiteral("playthrough"));
    waveform_ = new MicWaveform;
    layout->addWidget(capture_);
    layout->addWidget(playthrough_);
    layout->addWidget(waveform_);

    auto* statisticsRow = new QWidget;
    statisticsRow->setObjectName(QStringLiteral("statistics"));
    auto* row = new QHBoxLayout(statisticsRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    // Exactly statisticsItems labels are made here; later code only changes their texts and
    // visibility, never their number.
    for (int i = 0; i < statisticsItems; ++i) {
        QLabel* item = Typography::label({}, TextStyle::caption, Color::secondary());
        item->setFont(Typography::monospaced(TextStyle::caption));
        item->setWordWrap(false);
        statistics_ << item;
        row->addWidget(item);
    }
    row->addStretch(1);
    layout->addWidget(statisticsRow);

    status_ = Typography::label({}, TextStyle::caption, Color::secondary());
    status_->setObjectName(QStringLiteral("status"));
    layout->addWidget(status_);
    return offered_;
}

void MicTestPanel::refresh() {
    const std::optional<VeltoReply::Hello>& hello = link_.session().hello();
    // With no hello yet, or a hello without a microphone, the notice replaces the controls.
    const bool offered = hello && hello->hasMicrophone();
    syncShown(offered_, offered);
    syncShown(unavailable_, !offered);
    // The hidden controls follow too, so they are right the moment a hello offers them.
    const MicTest& mic = mic_;
    syncChecked(capture_, mic.wanted());
    syncChecked(playthrough_, mic.playthrough());
    // Playthrough can be toggled only while the test is wanted, yet its checked state mirrors the
    // test in either case.
    syncEnabled(playthrough_, mic.wanted());
    waveform_->setValues(mic.waveform(), mic.level(), mic.wanted());
    showStatistics(
        statistics(mic.wanted(), mic.level(), mic.sampleRate(), mic.frames(), mic.dropped()));
    const QString status = QString::fromStdString(mic.status());
    syncText(status_, status);
    // An empty status hides its label, so no blank line is left under the statistics.
    syncShown(status_, !status.isEmpty());
}

void MicTestPanel::showStatistics(const QStringList& items) {
    for (int i = 0; i < statisticsItems; ++i) {
        // With three items, labels 0 to 2 get texts and label 3 is hidden; a hidden label keeps
        // its previous text untouched.
        const bool shown = i < items.size();
        if (shown) {
            syncText(statistics_[i], items[i]);
        }
        syncShown(statistics_[i], shown);
    }
}

} // namespace veltoria
