/*
 * Shows a channel's state as a row of note chips followed by labelled meters, with all texts taken
 * from `MonitorTexts`. `NoteChips` flows its chips into lines itself and reports a height for each
 * width, so a layout can grow it. `ChannelPanel` keeps a pool of `Meter` rows that only grows. It
 * fills one row per meter and hides any rows beyond the current count.
 */
#include "app/live/channel_panel.h"

#include "app/live/tick_label.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace veltoria {

namespace {

constexpr int meterTextWidth = 70;
constexpr int barSteps = 1000;
constexpr qreal chipPaddingX = 6;
constexpr qreal chipPaddingY = 2;
constexpr qreal chipSpacing = 6;
constexpr qreal chipLineSpacing = 4;

QFont chipFont() {
    return Typography::font(TextStyle::body);
}

} // namespace

Meter::Meter(QWidget* parent)
    : QWidget(parent), label_(Typography::label({})), bar_(new QProgressBar), text_(new TickLabel) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    label_->setWordWrap(false);
    label_->setFixedWidth(ChannelPanel::labelWidth);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    bar_->setRange(0, barSteps);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    row->addWidget(bar_, 1, Qt::AlignVCenter);
    Typography::apply(text_, TextStyle::caption);
    text_->setFixedWidth(meterTextWidth);
    text_->setAlignment(Qt::AlignRight);
    row->addWidget(text_, 0, Qt::AlignVCenter);
}

void Meter::set(const MonitorTexts::Meter& meter) {
    syncText(label_, QString::fromStdString(meter.label));
    text_->setText(QString::fromStdString(meter.text));
    // The value is clamped to 0–1 and scaled to 1000 steps, so 0.4567 becomes 457. The bar is
    // touched only when that number changes.
    const int fill = static_cast<int>(std::lround(std::clamp(meter.value, 0.0, 1.0) * barSteps));
    if (bar_->value() != fill) {
        bar_->setValue(fill);
    }
}

QString Meter::label() const {
    return label_->text();
}

QString Meter::text() const {
    return text_->text();
}

int Meter::fill() const {
    return bar_->value();
}

NoteChips::NoteChips(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFont(chipFont());
}

void NoteChips::setChips(QStringList chips) {
    if (chips == chips_) {
        return;
    }
    const bool resize = chips.size() != chips_.size();
    chips_ = std::move(chips);
    if (resize) {
        updateGeometry(); // may take another line
    }
    update();
}

std::vector<QRectF> NoteChips::layoutChips(int width) const {
    const QFontMetricsF metrics(font());
    const qreal height = metrics.height() + 2 * chipPaddingY;
    std::vector<QRectF> rects;
    qreal x = 0;
    qreal y = 0;
    for (const QString& chip : chips_) {
        const qreal w = metrics.horizontalAdvance(chip) + 2 * chipPaddingX;
        // Wraps only when a chip does not fit and is not first on its line, so a chip wider than
        // `width` sits alone and overflows. For example, at width 200 with 80-point chips, the
        // third chip would start at 172 and reach 252, so it wraps.
        if (x > 0 && x + w > width) {
            x = 0;
            y += height + chipLineSpacing;
        }
        rects.emplace_back(x, y, w, height);
        x += w + chipSpacing;
    }
    return rects;
}

int NoteChips::heightForWidth(int width) const {
    const qreal line = QFontMetricsF(font()).height() + 2 * chipPaddingY;
    const std::vector<QRectF> rects = layoutChips(width);
    // With no chips this is one line's height, room for the dash drawn in that case; otherwise the
    // last chip's bottom, rounded up.
    return static_cast<int>(std::ceil(rects.empty() ? line : rects.back().bottom()));
}

QSize NoteChips::sizeHint() const {
    return {200, heightForWidth(200)};
}

void NoteChips::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty list draws a dash instead of chips.
    if (chips_.isEmpty()) {
        painter.setPen(Color::secondary());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("\u2013"));
        return;
    }
    QColor fill = Color::Veltoria::signal();
    fill.setAlphaF(0.2f);
    // Laid out at the paint width with the same routine as `heightForWidth`, so the drawn chips
    // match the reported height.
    const std::vector<QRectF> rects = layoutChips(width());
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        const QRectF& chip = rects[static_cast<std::size_t>(i)];
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // A radius of half the height gives pill-shaped ends.
        painter.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(chip, Qt::AlignCenter, chips_[i]);
    }
}

ChannelPanel::ChannelPanel(QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), notes_(new NoteChips) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    auto* notesRow = new QHBoxLayout;
    notesRow->setSpacing(8);
    QLabel* notesLabel = Typography::label(QStringLiteral("Notes"));
    notesLabel->setWordWrap(false);
    notesLabel->setFixedWidth(labelWidth);
    notesRow->addWidget(notesLabel, 0, Qt::AlignTop);
    notes_->setObjectName(QStringLiteral("notes"));
    notesRow->addWidget(notes_, 1);
    column_->addLayout(notesRow);
    // Builds the meter rows for a default state with a bend range of 2.
    setState(ChannelState{}, 2);
}

void ChannelPanel::setState(const ChannelState& state, int bendRange) {
    QStringList chips;
    for (const std::string& chip : MonitorTexts::noteChips(state)) {
        chips << QString::fromStdString(chip);
    }
    notes_->setChips(std::move(chips));
    const std::vector<MonitorTexts::Meter> meters = MonitorTexts::meters(state, bendRange);
    // Rows are only ever added, never deleted; the pool grows to the largest count seen.
    while (meters_.size() < meters.size()) {
        auto* meter = new Meter;
        meter->setObjectName(QStringLiteral("meter"));
        column_->addWidget(meter);
        meters_.push_back(meter);
    }
    for (std::size_t i = 0; i < meters_.size(); ++i) {
        if (i < meters.size()) {
            meters_[i]->set(meters[i]);
        }
        // Rows beyond the current count keep their old values but are hidden.
        syncShown(meters_[i], i < meters.size());
    }
}

std::vector<const Meter*> ChannelPanel::meters() const {
    std::vector<const Meter*> shown;
    for (const Meter* meter : meters_) {
        // Only the visible rows are returned, in their layout order.
        if (!meter->isHidden()) {
            shown.push_back(meter);
        }
    }
    return shown;
}

} // namespace veltoria
