/*
 * Builds the instrument panel as one column of five cards: instrument, detection, tilt, up and N,
 * and output. Each control writes the user's change straight into the instrument prefs through
 * modifyInstrumentPrefs or a dedicated AppInstrument call, and holds no copy of the prefs. When
 * AppInstrument signals a change, refresh reads the prefs back and sets the controls to match.
 * Combo-box updates are made with their signals blocked, and the menus react only to `activated`,
 * so refresh never writes the prefs back. The sliders are kept in `sliders_`, which lets refresh
 * hand each one the prefs and lets a slider be found by its label.
 */
#include "app/instrument/instrument_controls.h"

#include "app/instrument/pref_slider.h"
#include "app/look/capsule_button.h"
#include "app/look/card.h"
#include "app/look/color.h"
#include "app/look/failure_note.h"
#include "app/look/focus_ring.h"
#include "app/look/refresh_gate.h"
#include "app/look/segment_button.h"
#include "app/look/stepper.h"
#include "app/look/toggle_switch.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/wheel_guard.h"
#include "app/look/widget_sync.h"
#include "app/model/app_instrument.h"
#include "kit/base/format.h"
#include "kit/instrument/app_midi_source.h"
#include "kit/instrument/handpan_scale.h"
#include "kit/instrument/mounting.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace veltoria {

namespace {

using V = Color::Veltoria;
using Change = std::function<void(InstrumentPrefs&)>;

QString text(std::string_view s) {
    // Passes the length explicitly, so the view does not need to end in a null character.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString number(std::string_view pattern, double value) {
    return QString::fromStdString(cformat(pattern, value));
}

// A card of the panel: the title in capitals over its content.
QVBoxLayout* section(QVBoxLayout* column, const QString& title) {
    auto* card = new Card;
    card->contentLayout()->setContentsMargins(14, 14, 14, 14);
    QLabel* heading = Typography::label(title.toUpper(), TextStyle::caption2, V::ash());
    QFont font = Typography::semibold(TextStyle::caption2);
    // Adds 0.8 pixels between the letters of the capitalised title.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(font);
    card->addWidget(heading);
    auto* content = new QVBoxLayout;
    // Returns the inner layout rather than the card, so callers add their rows below the heading.
    content->setSpacing(Card::spacing);
    card->addLayout(content);
    column->addWidget(card);
    return content;
}

// A label at the leading edge and its control at the trailing edge.
void row(QVBoxLayout* section, const QString& label, QWidget* control) {
    auto* line = new QHBoxLayout;
    QLabel* name = Typography::label(label, TextStyle::callout);
    name->setWordWrap(false);
    line->addWidget(name);
    // The stretch pushes the control to the trailing edge, however short the label is.
    line->addStretch(1);
    line->addWidget(control);
    section->addLayout(line);
}

QComboBox* menu(const QString& name) {
    auto* box = new QComboBox;
    box->setAccessibleName(name);
    WheelGuard::guard(box);
    FocusRing::install(box, FocusRing::fieldRadius);
    setForeground(box, V::warmWhite());
    return box;
}

// One segment per title, in a row; `chosen` gets the index the user picks.
std::vector<SegmentButton*> segments(QVBoxLayout* section, const QStringList& titles,
                                     const QString& name, std::function<void(int)> chosen) {
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    std::vector<SegmentButton*> buttons;
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new SegmentButton(titles[i]);
        button->setAccessibleDescription(name);
        // Captures `i` by value, so each button reports its own index. The button is the
        // connection's context, so the connection ends when the button is destroyed.
        QObject::connect(button, &QToolButton::clicked, button, [chosen, i] { chosen(i); });
        buttons.push_back(button);
        line->addWidget(button, 1);
    }
    section->addLayout(line);
    // The buttons are returned in title order, so refresh can pair button i with `allCases[i]`.
    return buttons;
}

// The display texts of the sliders.
QString milliseconds(double seconds) {
    // Converts seconds to whole milliseconds: 0.03 gives "30 ms".
    return number("%.0f ms", seconds * 1000);
}

} // namespace

InstrumentControls::InstrumentControls(AppInstrument& instrument, QWidget* parent)
    : QWidget(parent), instrument_(instrument) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    buildInstrument(column);
    buildDetection(column);
    buildTilt(column);
    buildUpAndNorth(column);
    buildOutput(column);
    column->addStretch(1);

    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&instrument_, &AppInstrument::changed);
    // Sets every control from the prefs as they stand before the first change arrives.
    refresh();
}

PrefSlider* InstrumentControls::addSlider(QVBoxLayout* section, PrefSlider* slider) {
    section->addWidget(slider);
    sliders_.push_back(slider);
    return slider;
}

PrefSlider* InstrumentControls::slider(const QString& label) const {
    // Linear search by label text; returns null when no slider carries that label. refresh uses it
    // to find "Swing".
    for (PrefSlider* slider : sliders_) {
        if (slider->label() == label) {
            return slider;
        }
    }
    return nullptr;
}

// ---- The five cards ----------------------------------------------------------------------

void InstrumentControls::buildInstrument(QVBoxLayout* column) {
    QVBoxLayout* card = section(column, QStringLiteral("Instrument"));
    scale_ = menu(QStringLiteral("Scale"));
    for (const HandpanScale& scale : HandpanScale::all()) {
        // Each item shows the scale's name and keeps its id as data, so refresh can find the
        // selection by id whatever the list order.
        scale_->addItem(text(scale.name()), text(scale.id()));
    }
    // `activated` fires only when the user picks an item, not when refresh sets the index, so
    // refresh does not feed the prefs back.
    connect(scale_, &QComboBox::activated, this,
            [this](int index) { chooseScale(scale_->itemData(index).toString()); });
    row(card, QStringLiteral("Scale"), scale_);

    ding_ = menu(QStringLiteral("Ding"));
    // One item for each MIDI note in `dingRange`, both ends included, with the note number as item
    // data.
    for (int midi = HandpanScale::dingRange.lowerBound; midi <= HandpanScale::dingRange.upperBound;
         ++midi) {
        ding_->addItem(text(SpelledNote::ding(midi).name()), midi);
    }
    connect(ding_, &QComboBox::activated, this, [this](int index) {
        const int midi = ding_->itemData(index).toInt();
        instrument_.modifyInstrumentPrefs([midi](auto& p) { p.dingMIDI = midi; });
    });
    row(card, QStringLiteral("Ding"), ding_);

    QStringList layouts;
    for (const HandpanLayout layout : HandpanLayouts::allCases) {
        // Only the clockwise case gets its own title; any other layout case is labelled
        // "Alternating".
        layouts << (layout == HandpanLayout::clockwise ? QStringLiteral("Clockwise")
                                                       : QStringLiteral("Alternating"));
    }
    layout_ = segments(card, layouts, QStringLiteral("Layout"), [this](int i) {
        const HandpanLayout layout = HandpanLayouts::allCases[static_cast<std::size_t>(i)];
        instrument_.modifyInstrumentPrefs([layout](auto& p) { p.layout = layout; });
    });

    toneFields_ = Typography::label(QString(), TextStyle::caption, V::ash());
    toneFields_->setFont(Typography::monospaced(TextStyle::caption));
    card->addWidget(toneFields_);
}

void InstrumentControls::chooseScale(const QString& id) {
    AppInstrument& instrument = instrument_;
    const std::string chosen = id.toStdString();
    // Picking the scale that is already set returns early, so the user's chosen ding is kept.
    if (chosen == instrument.instrumentPrefs().scaleID) {
        return;
    }
    // Two changes, as a changed scale is followed by its own ding.
    instrument.modifyInstrumentPrefs([&chosen](InstrumentPrefs& p) { p.scaleID = chosen; });
    // If the id names no known scale, the id is still stored but the ding stays as it was.
    if (const std::optional<HandpanScale> scale = HandpanScale::named(chosen)) {
        const int ding = scale->ding().midi();
        instrument.modifyInstrumentPrefs([ding](InstrumentPrefs& p) { p.dingMIDI = ding; });
    }
}

void InstrumentControls::buildDetection(QVBoxLayout* column) {
    QVBoxLayout* card = section(column, QStringLiteral("Detection"));
    QStringList mountings;
    for (const Mounting mounting : Mountings::allCases) {
        mountings << text(title(mounting));
    }
    mounting_ = segments(card, mountings, QStringLiteral("Mounting"), [this](int i) {
        const Mounting mounting = Mountings::allCases[static_cast<std::size_t>(i)];
        instrument_.modifyInstrumentPrefs([mounting](auto& p) { p.settings.mounting = mounting; });
    });

    const auto change = [this](const Change& c) { instrument_.modifyInstrumentPrefs(c); };
    using S = ImpulseSettings;
    // Turns a pointer to a settings member into a reader and writer pair, so each table row only
    // has to name its member.
    const auto field = [](double S::*member) {
        return std::pair{[member](const InstrumentPrefs& p) { return p.settings.*member; },
                         [member](InstrumentPrefs& p, double v) { p.settings.*member = v; }};
    };
    // Each row gives the label, the range, the step, the member and the display text. For example,
    // Threshold runs from 0.2 to 2 g in steps of 0.05.
    const struct {
        QString label;
        double low, high, step;
        double S::*member;
        std::function<QString(double)> text;
    } rows[] = {
        {QStringLiteral("Threshold"), 0.2, 2, 0.05, &S::accelThreshold,
         [](double v) { return number("%.2f g", v); }},
        {QStringLiteral("Swing"), 40, 400, 10, &S::swingThreshold,
         [](double v) { return number("%.0f °/s", v); }},
        {QStringLiteral("Sensitivity"), 1.5, 8, 0.5, &S::fullVelocityRatio,
         [](double v) { return number("127 at %.1f×", v); }},
        {QStringLiteral("Debounce"), 0, 0.06, 0.01, &S::debounce, milliseconds},
        {QStringLiteral("Refractory"), 0.05, 0.5, 0.01, &S::refractory, milliseconds},
    };
    for (const auto& r : rows) {
        const auto [read, write] = field(r.member);
        addSlider(card,
                  new PrefSlider({r.label, r.low, r.high, r.step, read, write, r.text}, change));
    }

    tapCount_ = new ToggleSwitch(QStringLiteral("Use the board's tap count"));
    Typography::apply(tapCount_, TextStyle::callout);
    connect(tapCount_, &ToggleSwitch::clicked, this, [this](bool on) {
        instrument_.modifyInstrumentPrefs([on](auto& p) { p.settings.tapAssist = on; });
    });
    card->addWidget(tapCount_);
}

void InstrumentControls::buildTilt(QVBoxLayout* column) {
    QVBoxLayout* card = section(column, QStringLiteral("Tilt"));
    const auto change = [this](const Change& c) { instrument_.modifyInstrumentPrefs(c); };
    addSlider(card, new PrefSlider({QStringLiteral("Ring 2 from"), 10, 80, 5,
                                    [](const InstrumentPrefs& p) { return p.settings.ring2Tilt; },
                                    [](InstrumentPrefs& p, double v) { p.settings.ring2Tilt = v; },
                                    [](double v) { return number("%.0f°", v); }},
                                   change));
    addSlider(card, new PrefSlider({QStringLiteral("Ding from"), 20, 90, 5,
                                    [](const InstrumentPrefs& p) { return p.settings.dingTilt; },
                                    [](InstrumentPrefs& p, double v) { p.settings.dingTilt = v; },
                                    [](double v) {
                                        // At 90° the ding is switched off.
                                        return v >= 90 ? QStringLiteral("off") : number("%.0f°", v);
                                    }},
                                   change));
}

void InstrumentControls::buildUpAndNorth(QVBoxLayout* column) {
    QVBoxLayout* card = section(column, QStringLiteral("Up and N"));
    up_ = menu(QStringLiteral("Up axis"));
    for (const UpAxis& axis : UpAxis::axes()) {
        up_->addItem(text(axis.title()));
    }
    connect(up_, &QComboBox::activated, this, [this](int index) {
        // The last item, while there is one, stands for the custom axis already chosen.
        if (index >= 0 && index < static_cast<int>(UpAxis::axes().size())) {
            const UpAxis axis = UpAxis::axes()[static_cast<std::size_t>(index)];
            instrument_.modifyInstrumentPrefs([axis](auto& p) { p.settings.up = axis; });
        }
    });
    row(card, QStringLiteral("Up axis"), up_);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    pose_ = new SecondaryButton(QStringLiteral("Set current pose as up"));
    north_ = new SecondaryButton(QStringLiteral("Make last strike N"));
    for (QPushButton* button : {pose_, north_}) {
        Typography::apply(button, TextStyle::callout);
        // Both buttons stay at their natural width, aligned left rather than stretched across the
        // card.
        buttons->addWidget(button, 0, Qt::AlignLeft);
    }
    connect(pose_, &QPushButton::clicked, this, [this] { instrument_.setCurrentPoseAsUp(); });
    connect(north_, &QPushButton::clicked, this, [this] { instrument_.makeLastStrikeNorth(); });
    card->addLayout(buttons);

    northLine_ = Typography::label(QString(), TextStyle::caption, V::ash());
    card->addWidget(northLine_);
}

void InstrumentControls::buildOutput(QVBoxLayout* column) {
    QVBoxLayout* card = section(column, QStringLiteral("Output"));
    midi_ = new ToggleSwitch(QStringLiteral("App-generated MIDI"));
    connect(midi_, &ToggleSwitch::clicked, this,
            [this](bool on) { instrument_.setInstrumentMIDI(on); });
    card->addWidget(midi_);
    midiError_ = new FailureNote(V::amber(), TextStyle::caption);
    // Stays hidden until refresh finds a MIDI error.
    midiError_->hide();
    card->addWidget(midiError_);

    auto* channelRow = new QHBoxLayout;
    channelLabel_ = Typography::label(QString(), TextStyle::callout);
    channelLabel_->setFont(Typography::monospaced(TextStyle::callout));
    channelLabel_->setWordWrap(false);
    // The channel is zero-based from 0 to 15; the label adds one, so channel 0 reads "Channel 1".
    channel_ = new Stepper(0, 15, 1);
    WheelGuard::guard(channel_);
    connect(channel_, &Stepper::stepped, this, [this](int channel) {
        instrument_.modifyInstrumentPrefs([channel](auto& p) { p.channel = channel; });
    });
    channelRow->addWidget(channelLabel_);
    channelRow->addStretch(1);
    channelRow->addWidget(channel_);
    card->addLayout(channelRow);

    addSlider(card,
              new PrefSlider({QStringLiteral("Note length"), 0.05, 2, 0.05,
                              [](const InstrumentPrefs& p) { return p.gate; },
                              [](InstrumentPrefs& p, double v) { p.gate = v; },
                              [](double v) { return number("%.2f s", v); }},
                             [this](const Change& c) { instrument_.modifyInstrumentPrefs(c); }));

    card->addWidget(Typography::label(
        QStringLiteral("Music apps see a source named “") + text(AppMIDISource::defaultName) +
            QStringLiteral("”. Notes come from motion data sent over USB at 100 Hz, so they "
                           "arrive about 10–40 ms after the strike. Pick a preset without "
                           "strikes, or ignore Veltoria's own port, to avoid doubled notes."),
        TextStyle::caption, V::ash()));
}

// ---- Refresh -----------------------------------------------------------------------------

void InstrumentControls::refresh() {
    const AppInstrument& instrument = instrument_;
    const InstrumentPrefs& prefs = instrument.instrumentPrefs();
    // Sets the index only when it differs, and blocks signals while doing so.
    const auto choose = [](QComboBox* box, int index) {
        if (box->currentIndex() != index) {
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(index);
        }
    };
    // findData returns -1 for an id that is not in the list, which leaves the menu with no
    // selection.
    choose(scale_, scale_->findData(text(prefs.scaleID)));
    choose(ding_, ding_->findData(prefs.dingMIDI));
    for (std::size_t i = 0; i < layout_.size(); ++i) {
        syncChecked(layout_[i], HandpanLayouts::allCases[i] == prefs.layout);
    }
    // An unknown scale id falls back to the first scale, for the tone-field line only.
    const HandpanScale scale = HandpanScale::named(prefs.scaleID).value_or(HandpanScale::all()[0]);
    QStringList tones;
    for (const SpelledNote& note : scale.toneFields(prefs.dingMIDI)) {
        tones << text(note.name());
    }
    syncText(toneFields_, tones.join(QLatin1Char(' ')));

    for (std::size_t i = 0; i < mounting_.size(); ++i) {
        syncChecked(mounting_[i], Mountings::allCases[i] == prefs.settings.mounting);
    }
    for (PrefSlider* slider : sliders_) {
        slider->refresh(prefs);
    }
    // The swing threshold is not used with the free mounting, so its slider is disabled in that
    // case.
    syncEnabled(slider(QStringLiteral("Swing")), prefs.settings.mounting != Mounting::free);
    syncChecked(tapCount_, prefs.settings.tapAssist);

    refreshUpPicker();
    // The current pose can be taken as up only while the readout's gravity is valid.
    syncEnabled(pose_, instrument.instrumentSnapshot().readout.gravityValid);
    syncEnabled(north_, instrument.canMakeLastStrikeNorth());
    syncText(northLine_, northText(prefs.settings));

    syncChecked(midi_, instrument.appMIDIOn());
    const std::optional<std::string>& error = instrument.instrumentMIDIError();
    // The text is replaced only when there is an error; without one, the old text stays and the
    // note is hidden.
    if (error) {
        // Worded as Home words a MIDI failure, naming what could not start.
        midiError_->setText(QStringLiteral("App-generated MIDI is unavailable: ") +
                            QString::fromStdString(*error));
    }
    syncShown(midiError_, error.has_value());
    syncText(channelLabel_, QStringLiteral("Channel %1").arg(prefs.channel + 1));
    channel_->setValue(prefs.channel);
}

void InstrumentControls::refreshUpPicker() {
    const UpAxis& up = instrument_.instrumentPrefs().settings.up;
    // Counts the fixed axes; when the custom axis item exists, it sits at this index.
    const int fixed = static_cast<int>(UpAxis::axes().size());
    const bool custom = up.kind() == UpAxis::Kind::custom;
    const QSignalBlocker quiet(up_);
    // "Set pose" is offered only while it is the axis chosen.
    if (custom && up_->count() == fixed) {
        up_->addItem(text(up.title()));
    } else if (!custom && up_->count() > fixed) {
        up_->removeItem(fixed);
    }
    const auto found = std::find(UpAxis::axes().begin(), UpAxis::axes().end(), up);
    // A fixed axis that is not found in `axes()` gives `fixed` as the index. With six fixed axes
    // and no custom item, that index is 6 while the count is 6, so the next lines clear the
    // selection (-1).
    const int index = custom ? fixed : static_cast<int>(found - UpAxis::axes().begin());
    if (up_->currentIndex() != index) {
        up_->setCurrentIndex(index < up_->count() ? index : -1);
    }
}

// ---- Texts -------------------------------------------------------------------------------

QString InstrumentControls::axisName(const UpAxis& up) {
    const Vec3 f = up.forward();
    double component = f.x;
    QChar letter = QLatin1Char('X');
    // Keeps the component with the largest magnitude. On a tie, X beats Y, and Z must be strictly
    // larger to win.
    if (std::abs(f.x) < std::abs(f.y)) {
        component = f.y;
        letter = QLatin1Char('Y');
    }
    if (std::abs(f.z) > std::abs(component)) {
        component = f.z;
        letter = QLatin1Char('Z');
    }
    // A main component of 0.9 or less (or NaN) is not treated as an axis. (0.3, 0.95, 0) gives "+Y
    // axis", while (0.6, 0.6, 0.5) gives "forward mark".
    if (!(std::abs(component) > 0.9)) {
        return QStringLiteral("forward mark");
    }
    return (component > 0 ? QStringLiteral("+") : QStringLiteral("−")) + letter +
           QStringLiteral(" axis");
}

QString InstrumentControls::northText(const ImpulseSettings& settings) {
    // The offset counts steps of 45 degrees: an offset of 3 reads "turned 135°". The value is
    // widened to long long before it is multiplied.
    return QStringLiteral("N is where the board's ") + axisName(settings.up) +
           QStringLiteral(" points, turned ") +
           QString::fromStdString(
               formatInteger(static_cast<long long>(settings.northOffset) * 45)) +
           QStringLiteral("°.");
}

} // namespace veltoria
