/*
 * Builds the sound editor's parameter rows, each editing one parameter of the draft held by
 * SoundEditing. Every control reads the draft's value, writes by copying the whole draft, setting
 * one parameter and handing the copy back, and redraws itself in refresh() from the draft and the
 * link's session. An AckBadge compares the session's acknowledged configuration with the draft,
 * and ParamControl moves it beside the row's stretching part or onto a line under the row,
 * checking again on each layout request and resize. Subclass constructors fill row_ before calling
 * addBadge, so the badge's slot is found among finished parts, and end with refresh() to draw the
 * first value. RawParamRow turns typed text into a value through parseWhole and rawValue.
 */
#include "app/sound/param_controls.h"

#include "app/look/color.h"
#include "app/look/edit_escape.h"
#include "app/look/focus_ring.h"
#include "app/look/segment_button.h"
#include "app/look/toggle_switch.h"
#include "app/look/typography.h"
#include "app/look/wheel_guard.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"
#include "app/model/sound_editing.h"
#include "kit/base/format.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <limits>

namespace veltoria {

namespace {

QString number(long long value) {
    return QString::fromStdString(formatInteger(value));
}

// A whole number as typed, with an optional sign and surrounding blanks; none for other text.
std::optional<long long> parseWhole(const QString& text) {
    // std::from_chars takes a leading '-' but not a '+', so a '+' is stepped over by hand: " +42 "
    // becomes "+42", then parses as 42 with stop at end.
    const std::string digits = text.trimmed().toStdString();
    const char* begin = digits.data();
    const char* end = begin + digits.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    long long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // begin == end rejects empty text and a lone "+"; stop != end rejects trailing text such as
    // "12a" or "1.5", and also text from_chars could not start on, where stop stays at begin.
    if (begin == end || stop != end) {
        return std::nullopt;
    }
    // On overflow from_chars still moves stop past the digits, so such text gets here; the sign
    // picks which end, and rawValue later clamps it to the range.
    if (error == std::errc::result_out_of_range) {
        // Far outside every range: held to the nearer end like any other value.
        return *begin == '-' ? std::numeric_limits<long long>::min()
                             : std::numeric_limits<long long>::max();
    }
    return value;
}

} // namespace

// ---- AckBadge ------------------------------------------------------------------------------

AckBadge::AckBadge(SoundEditing& sound, const DeviceLink& link, VeltoParam param, Format format,
                   QWidget* parent)
    : QLabel(parent), sound_(sound), link_(link), param_(param), format_(std::move(format)) {
    setTextFormat(Qt::PlainText);
    Typography::apply(this, TextStyle::caption);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, Color::Veltoria::amber());
    setPalette(colors);
    // Starts hidden; only refresh() shows it, once a confirmed value differs from the draft.
    hide();
}

void AckBadge::refresh() {
    // Firmware that lacks the parameter confirms no value of it that the board would use.
    const ConfigSession& session = link_.session();
    // With no acknowledged configuration yet, differs is false and the badge stays hidden.
    const std::optional<DeviceConfig>& confirmed = session.acknowledged();
    const bool differs =
        confirmed && !session.unsupported(param_) && (*confirmed)[param_] != sound_.draft()[param_];
    if (differs) {
        syncText(this, QStringLiteral("device: ") + format_((*confirmed)[param_]));
    }
    syncShown(this, differs);
}

int AckBadge::lineWidth() const {
    const QFontMetrics metrics = fontMetrics();
    // Measures text() in a large box without wrapping flags rather than the label's current size,
    // so the result is the same whether the badge stands beside the row or is wrapped under it.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, 4000, 400), Qt::AlignLeft, text());
    return std::max(metrics.horizontalAdvance(text()), bounds.width());
}

QSize AckBadge::minimumSizeHint() const {
    // Zero width lets the row's layout squeeze the badge instead of growing to fit it; placeBadge
    // decides where it goes.
    return {0, QLabel::minimumSizeHint().height()};
}

// ---- ParamControl --------------------------------------------------------------------------

ParamControl::ParamControl(SoundEditing& sound, const DeviceLink& link, VeltoParam param,
                           QString label, QWidget* parent)
    : QWidget(parent), sound_(sound), link_(link), row_(new QHBoxLayout), param_(param),
      label_(std::move(label)), lines_(new QVBoxLayout(this)) {
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(2);
    row_->setContentsMargins(0, 0, 0, 0);
    // lines_ holds the row first; a badge that does not fit beside the controls is appended below
    // it.
    lines_->addLayout(row_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ParamControl::refresh() {
    drawValue(value());
    if (badge_ != nullptr) {
        badge_->refresh();
    }
    // Disables the whole row, badge included, while the firmware lacks the parameter.
    syncEnabled(this, !link_.session().unsupported(param_));
}

int ParamControl::value() const {
    return sound_.draft()[param_];
}

void ParamControl::write(int value) {
    DeviceConfig draft = sound_.draft();
    draft.set(param_, value);
    sound_.setDraft(draft);
}

void ParamControl::addBadge(AckBadge::Format format) {
    badge_ = new AckBadge(sound_, link_, param_, std::move(format));
    // Right after the first part that takes the row's spare width.
    badgeSlot_ = row_->count();
    for (int i = 0; i < row_->count(); ++i) {
        if (row_->stretch(i) > 0) {
            badgeSlot_ = i + 1;
            break;
        }
    }
    row_->insertWidget(badgeSlot_, badge_, 0, Qt::AlignVCenter);
}

int ParamControl::badgeIndent() const {
    // The item just before the slot is the stretching part; its left edge is known only after the
    // row has been laid out, and is 0 before that.
    const QLayoutItem* text = badgeSlot_ > 0 ? row_->itemAt(badgeSlot_ - 1) : nullptr;
    return text != nullptr ? text->geometry().left() : 0;
}

bool ParamControl::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The layout has just been redone: a new text, a part shown or hidden.
    if (event->type() == QEvent::LayoutRequest) {
        // Runs after the base class has redone the layout, so sizes and geometry are current.
        placeBadge();
    }
    return handled;
}

void ParamControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBadge();
}

bool ParamControl::badgeFitsBeside() const {
    int width = 0;
    for (int i = 0; i < row_->count(); ++i) {
        QLayoutItem* item = row_->itemAt(i);
        // The badge itself and hidden widgets take no width; spacers count their size hint but add
        // no spacing because they are empty.
        if (item->widget() == badge_ || (item->widget() != nullptr && item->widget()->isHidden())) {
            continue;
        }
        width += item->sizeHint().width();
        if (!item->isEmpty()) {
            width += row_->spacing(); // also the one before the badge
        }
    }
    // lines_ has no margins, so the widget's contents width is the row's full width.
    return width + badge_->lineWidth() <= contentsRect().width();
}

void ParamControl::placeBadge() {
    // A hidden badge is left where it is; showing it later triggers a layout request that calls
    // back here.
    if (badge_ == nullptr || badge_->isHidden()) {
        return;
    }
    const bool beside = badgeFitsBeside();
    const bool standsBeside = row_->indexOf(badge_) >= 0;
    if (beside && !standsBeside) {
        lines_->removeWidget(badge_);
        // Beside the controls it stays on one line with no indent; under the row it may wrap.
        badge_->setWordWrap(false);
        badge_->setContentsMargins(0, 0, 0, 0);
        row_->insertWidget(badgeSlot_, badge_, 0, Qt::AlignVCenter);
    } else if (!beside && standsBeside) {
        row_->removeWidget(badge_);
        badge_->setWordWrap(true);
        lines_->addWidget(badge_);
    }
    if (!beside) {
        const QMargins indent(badgeIndent(), 0, 0, 0);
        // Margins are set only when they change, because each change asks for another layout pass,
        // which comes back here through event().
        if (badge_->contentsMargins() != indent) {
            badge_->setContentsMargins(indent);
        }
    }
}

// ---- ParamStepper --------------------------------------------------------------------------

ParamStepper::ParamStepper(SoundEditing& sound, const DeviceLink& link, VeltoParam param,
                           const QString& label, int step, ParamFormat format, QWidget* parent)
    : ParamControl(sound, link, param, label, parent), format_(format),
      caption_(Typography::label(QString())),
      stepper_(new Stepper(range(param).low, range(param).high, step)) {
    caption_->setWordWrap(false);
    WheelGuard::guard(stepper_);
    row_->addWidget(caption_, 1);
    row_->addWidget(stepper_, 0, Qt::AlignVCenter);
    // The badge formats the confirmed value just as the caption formats the draft's.
    addBadge([format](int v) { return QString::fromStdString(formatParamValue(format, v)); });
    connect(stepper_, &Stepper::stepped, this, [this](int v) { write(v); });
    refresh();
}

void ParamStepper::drawValue(int value) {
    syncText(caption_, label() + QStringLiteral(": ") +
                           QString::fromStdString(formatParamValue(format_, value)));
    stepper_->setValue(value);
}

// ---- ParamChoice ---------------------------------------------------------------------------

ParamChoice::ParamChoice(SoundEditing& sound, const DeviceLink& link, VeltoParam param,
                         const QString& label, std::vector<ParamOption> options, QWidget* parent)
    : ParamControl(sound, link, param, label, parent), options_(std::move(options)),
      picker_(new QComboBox) {
    for (const ParamOption& option : options_) {
        // Each item's data holds the option's value, so drawValue can find the index with
        // findData.
        picker_->addItem(QString::fromStdString(option.text), option.value);
    }
    picker_->setAccessibleName(label);
    WheelGuard::guard(picker_);
    FocusRing::install(picker_, FocusRing::fieldRadius);
    row_->addWidget(Typography::label(label), 1);
    row_->addWidget(picker_, 0, Qt::AlignVCenter);
    addBadge([this](int v) {
        const auto named = std::find_if(options_.begin(), options_.end(),
                                        [v](const ParamOption& o) { return o.value == v; });
        // A confirmed value that names no option is shown as a plain number.
        return named != options_.end() ? QString::fromStdString(named->text) : number(v);
    });
    // Only the user's choice writes; a refresh sets the index with signals blocked.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(options_.size())) {
            write(options_[static_cast<std::size_t>(index)].value);
        }
    });
    refresh();
}

void ParamChoice::drawValue(int value) {
    // findData gives -1 for a value no option has, and index -1 leaves the picker with nothing
    // selected.
    const int index = picker_->findData(value);
    if (picker_->currentIndex() != index) {
        // Blocks currentIndexChanged so a redraw does not look like a change to its listeners.
        const QSignalBlocker quiet(picker_);
        picker_->setCurrentIndex(index);
    }
}

// ---- ParamSegments -------------------------------------------------------------------------

ParamSegments::ParamSegments(SoundEditing& sound, const DeviceLink& link, VeltoParam param,
                             const QString& label, std::vector<ParamOption> options,
                             QWidget* parent)
    : ParamControl(sound, link, param, label, parent), options_(std::move(options)) {
    row_->addWidget(Typography::label(label));
    row_->setSpacing(4);
    // The label takes no stretch; 8 points stand after it, and the segments share the spare width
    // equally.
    row_->addSpacing(8);
    for (const ParamOption& option : options_) {
        auto* segment = new SegmentButton(QString::fromStdString(option.text));
        const int chosen = option.value;
        // A click on the checked segment keeps it checked: only the draft decides.
        connect(segment, &QToolButton::clicked, this, [this, chosen] {
            write(chosen);
            // Redraws from the draft right after writing, so the checked segment is the one the
            // draft now holds rather than whatever the click toggled.
            drawValue(value());
        });
        segments_.push_back(segment);
        row_->addWidget(segment, 1);
    }
    refresh();
}

void ParamSegments::drawValue(int value) {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        // segments_ and options_ share one order; options with equal values would be checked
        // together.
        syncChecked(segments_[i], options_[i].value == value);
    }
}

// ---- ParamToggle ---------------------------------------------------------------------------

ParamToggle::ParamToggle(SoundEditing& sound, const DeviceLink& link, VeltoParam param,
                         const QString& label, QWidget* parent)
    : ParamControl(sound, link, param, label, parent), toggle_(new ToggleSwitch(label)) {
    row_->addWidget(toggle_);
    // The stretch after the switch puts the badge slot at the row's end, so a badge beside stands
    // at the right edge.
    row_->addStretch(1);
    addBadge([](int v) { return v == 1 ? QStringLiteral("on") : QStringLiteral("off"); });
    connect(toggle_, &ToggleSwitch::clicked, this, [this](bool on) { write(on ? 1 : 0); });
    refresh();
}

int ParamToggle::badgeIndent() const {
    // Under the switch's text, not its track.
    const QRect track = toggle_->trackRect();
    // Adds the switch's place in the row, its track's right edge and the gap before its text: a
    // switch at x 0 with a track at x 0, 36 wide, and a gap of 8 gives 44.
    return toggle_->x() + track.x() + track.width() + ToggleSwitch::textGap;
}

void ParamToggle::drawValue(int value) {
    syncChecked(toggle_, value == 1);
}

// ---- RawParamRow ---------------------------------------------------------------------------

RawParamRow::RawParamRow(SoundEditing& sound, const DeviceLink& link, VeltoParam param,
                         QWidget* parent)
    : ParamControl(sound, link, param, QString(), parent),
      range_(Typography::label(QString(), TextStyle::caption2, Color::secondary())),
      field_(new QLineEdit), stepper_(new Stepper(range(param).low, range(param).high, 1)) {
    QLabel* numberLabel = Typography::label(number(veltoria::rawValue(param)), TextStyle::caption,
                                            Color::secondary());
    numberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed width keeps the keys of all rows starting at the same x.
    numberLabel->setFixedWidth(24);
    row_->addWidget(numberLabel);

    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    QLabel* keyLabel = Typography::label(
        QString::fromUtf8(key(param).data(), static_cast<qsizetype>(key(param).size())),
        TextStyle::callout);
    keyLabel->setFont(Typography::monospaced(TextStyle::callout));
    names->addWidget(keyLabel);
    range_->setWordWrap(false);
    names->addWidget(range_);
    row_->addLayout(names, 1);

    field_->setFixedWidth(64);
    field_->setAlignment(Qt::AlignRight);
    field_->setAccessibleName(keyLabel->text());
    row_->addWidget(field_, 0, Qt::AlignVCenter);
    WheelGuard::guard(stepper_);
    row_->addWidget(stepper_, 0, Qt::AlignVCenter);
    addBadge(number);
    connect(field_, &QLineEdit::editingFinished, this, &RawParamRow::commitField);
    EditEscape::guard(field_, [this] { return number(value()); });
    connect(stepper_, &Stepper::stepped, this,
            [this](int v) { write(rawValue(this->param(), v)); });
    refresh();
}

int RawParamRow::rawValue(VeltoParam param, long long value) {
    const ParamRange allowed = range(param);
    // Clamps as long long before narrowing, so typed values beyond int's range cannot overflow. If
    // a clamped 5 is refused, 6 is written.
    const int held = static_cast<int>(std::clamp<long long>(value, allowed.low, allowed.high));
    return accepts(param, held) ? held : held + 1;
}

void RawParamRow::drawValue(int value) {
    // Rebuilt on each draw because the firmware note depends on the session, which can change.
    QString text = number(range(param()).low) + QStringLiteral("…") + number(range(param()).high) +
                   QStringLiteral(" · default ") + number(defaultValue(param()));
    if (link_.session().unsupported(param())) {
        text += QStringLiteral(" · needs newer firmware");
    }
    syncText(range_, text);
    // What the user is typing stays until it is committed.
    if (!(field_->hasFocus() && field_->isModified())) {
        const QString shown = number(value);
        if (field_->text() != shown) {
            // setText only on a real difference, since it moves the cursor and clears the modified
            // flag.
            field_->setText(shown);
        }
    }
    stepper_->setValue(value);
}

void RawParamRow::commitField() {
    const std::optional<long long> typed = parseWhole(field_->text());
    // Cleared before writing so the following drawValue replaces the field's text even while it
    // keeps the focus after Return: typing 999 with an upper bound of 127 then shows 127.
    field_->setModified(false);
    if (!typed) {
        field_->setText(number(value())); // not a whole number: the draft stays
        return;
    }
    write(rawValue(param(), *typed));
}

} // namespace veltoria
