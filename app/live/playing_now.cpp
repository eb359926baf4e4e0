/*
 * Shows what the instrument plays. PlayingNow turns a frame and a configuration into a
 * PlayingNowContent and compares it with the content last shown. Only on a difference does it
 * update the header and show one of three bodies: a no-data text, the strike part with zone strip,
 * octave and note, or the ruler part. NoteRuler paints a capsule track, tick marks, an optional
 * dot and the low and high note names. It keeps the dot's last painted position, so a change that
 * only moves the dot repaints just the old and new dot areas.
 */
#include "app/live/playing_now.h"

#include "app/live/live_colors.h"
#include "app/live/panel_parts.h"
#include "app/live/symbol_tick_label.h"
#include "app/live/tick_label.h"
#include "app/look/adaptive_row.h"
#include "app/look/color.h"
#include "app/look/icon_label.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"
#include "app/look/zone_strip.h"
#include "kit/link/note_name.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace veltoria {

namespace {

using Body = PlayingNowContent::Body;
namespace Ruler = NoteRulerLayout;

constexpr double nameGap = 2; // between the track and the end notes' names

// The cast narrows to uint8_t, so notes are expected in 0 to 255.
QString nameOf(int note) {
    return QString::fromStdString(NoteName::name(static_cast<std::uint8_t>(note)));
}

} // namespace

NoteRuler::NoteRuler(QWidget* parent) : QWidget(parent) {
    setFixedHeight(rulerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void NoteRuler::setValues(const NoteRulerValues& values) {
    // Equal values need no repaint at all.
    if (values == values_) {
        return;
    }
    // A copy of the new values carrying the old position, so one comparison tells whether only the
    // position differs.
    NoteRulerValues sameDot = values;
    sameDot.position = values_.position;
    // A partial repaint needs a new position and a dot painted last time; a dot appearing or
    // vanishing, or any other change, repaints the whole ruler.
    const bool dotMoves = sameDot == values_ && values.position && drawnDot_;
    values_ = values;
    if (!dotMoves) {
        update();
        return;
    }
    // Only the dot moves: repaint where it was and is, and not at all within a pixel.
    const double left = Ruler::dotLeft(*values.position, width());
    // Example: dot painted at 40.3 and now wanted at 40.8; the 0.5 difference skips the repaint,
    // drawnDot_ stays 40.3, and the move shows once it reaches a full pixel.
    if (std::abs(left - *drawnDot_) < 1) {
        return;
    }
    // The rect a dot at x covers, rounded out to whole pixels and grown one pixel on each side for
    // its antialiased edge.
    const auto dot = [](double x) {
        // The dot is centred vertically on the track's middle.
        const double top = Ruler::trackHeight / 2 - Ruler::dotDiameter / 2;
        return QRectF(x, top, Ruler::dotDiameter, Ruler::dotDiameter)
            .toAlignedRect()
            .adjusted(-1, -1, 1, 1);
    };
    // Repaints the union of the old and new dot rects, so the old dot is painted over with the
    // track.
    update(QRegion(dot(*drawnDot_)).united(dot(left)));
}

void NoteRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Color::Veltoria::graphite());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double w = width();
    const double middle = Ruler::trackHeight / 2;
    const double capsule = Ruler::capsuleHeight / 2;
    painter.setBrush(quaternaryColor());
    // The capsule is centred on the track's middle, with a radius of half its height for round
    // ends.
    painter.drawRoundedRect(QRectF(0, middle - capsule, w, Ruler::capsuleHeight), capsule, capsule);
    const QColor tick = faded(Color::secondary(), 0.5);
    for (const double x : Ruler::ticks(values_, w)) {
        painter.fillRect(
            QRectF(x, middle - Ruler::tickHeight / 2, Ruler::tickWidth, Ruler::tickHeight), tick);
    }
    // Cleared before drawing, so a paint without a position records no dot and the next setValues
    // repaints in full.
    drawnDot_.reset();
    if (values_.position) {
        painter.setBrush(values_.sounding ? Color::Veltoria::signal() : Color::secondary());
        const double left = Ruler::dotLeft(*values_.position, w);
        drawnDot_ = left;
        painter.drawEllipse(
            QRectF(left, middle - Ruler::dotDiameter / 2, Ruler::dotDiameter, Ruler::dotDiameter));
    }

    const QFont font = Typography::font(TextStyle::caption2, {.monospaced = true});
    painter.setFont(font);
    painter.setPen(Color::secondary());
    // One row nameGap below the track and one font line tall; the low note is drawn at its left
    // end and the high note at its right.
    const QRectF names(0, Ruler::trackHeight + nameGap, w, QFontMetricsF(font).height());
    painter.drawText(names, Qt::AlignLeft | Qt::AlignVCenter, nameOf(values_.low));
    painter.drawText(names, Qt::AlignRight | Qt::AlignVCenter, nameOf(values_.high));
}

PlayingNow::PlayingNow(QWidget* parent)
    : QWidget(parent), header_(new IconLabel({}, {}, TextStyle::callout)),
      noData_(Typography::label(QString::fromUtf8(PlayingNowContent::noDataText), TextStyle::body,
                                Color::secondary())) {
    // Header, no-data text, strike part and ruler part stack in one column; setFrame keeps just
    // one of the three bodies visible.
    QVBoxLayout* column = panelColumn(this, 8);
    header_->setObjectName(QStringLiteral("mode"));
    header_->setTextStyle(TextStyle::callout, {.weight = QFont::Medium});
    noData_->setObjectName(QStringLiteral("noData"));
    column->addWidget(header_);
    column->addWidget(noData_);
    column->addWidget(buildStrike());
    column->addWidget(buildRuler());
    setFrame(std::nullopt, DeviceConfig());
}

QWidget* PlayingNow::buildStrike() {
    strike_ = new QWidget;
    strike_->setObjectName(QStringLiteral("strike"));
    QVBoxLayout* column = panelColumn(strike_, 8);
    zoneStrip_ = new ZoneStrip;
    column->addWidget(zoneStrip_);
    // The octave and the note stand one under the other when a larger font leaves no room for
    // both beside each other: side by side they would widen the card and the page past its
    // column.
    auto* row = new AdaptiveRow({6, Qt::AlignVCenter}, {4, Qt::AlignLeft});
    octave_ = new SymbolTickLabel(TextStyle::callout);
    octave_->setObjectName(QStringLiteral("octave"));
    row->addWidget(octave_, -1, 1);
    strikeNote_ = new TickLabel;
    strikeNote_->setObjectName(QStringLiteral("strikeNote"));
    Typography::apply(strikeNote_, TextStyle::callout, {.weight = QFont::Bold});
    strikeNote_->setAlignment(Qt::AlignRight);
    row->addWidget(strikeNote_);
    // Under the octave it starts where the octave does, not at the end of its widest text.
    connect(row, &AdaptiveRow::arranged, strikeNote_, [this](bool side) {
        strikeNote_->setAlignment(side ? Qt::AlignRight : Qt::AlignLeft);
    });
    column->addWidget(row);
    column->addWidget(Typography::label(QString::fromUtf8(PlayingNowContent::strikeNote),
                                        TextStyle::caption, Color::secondary()));
    return strike_;
}

QWidget* PlayingNow::buildRuler() {
    rulerPart_ = new QWidget;
    rulerPart_->setObjectName(QStringLiteral("rulerPart"));
    QVBoxLayout* column = panelColumn(rulerPart_, 8);
    ruler_ = new NoteRuler;
    column->addWidget(ruler_);
    status_ = new TickLabel;
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    Typography::apply(status_, TextStyle::caption);
    setForeground(status_, Color::secondary());
    column->addWidget(status_);
    approximate_ = Typography::label(QString::fromUtf8(PlayingNowContent::approximateNote),
                                     TextStyle::caption2, Color::secondary());
    approximate_->setObjectName(QStringLiteral("approximate"));
    column->addWidget(approximate_);
    return rulerPart_;
}

void PlayingNow::setFrame(const std::optional<TelemetryFrame>& frame, const DeviceConfig& config) {
    PlayingNowContent content = PlayingNowContent::make(frame, config);
    // Runs before the equality check, because the content does not hold the zones: a changed sound
    // with equal content still reaches the strip.
    if (content.body == Body::tiltStrike) {
        // The strip draws every zone of the sound, which the content does not hold.
        zoneStrip_->setSound(config, content.roll, content.octave);
    }
    // Unchanged content touches no label, visibility or ruler.
    if (content == content_) {
        return;
    }
    content_ = std::move(content);
    syncSymbolText(header_, content_.header);
    // The three conditions test one body value, so exactly one of the three parts is shown.
    syncShown(noData_, content_.body == Body::noData);
    syncShown(strike_, content_.body == Body::tiltStrike);
    syncShown(rulerPart_, content_.body == Body::ruler);
    switch (content_.body) {
    case Body::noData:
        break;
    case Body::tiltStrike:
        octave_->setSymbolText(content_.octaveText);
        strikeNote_->setText(QString::fromStdString(content_.strikeText));
        break;
    case Body::ruler:
        ruler_->setValues(content_.ruler);
        status_->setText(QString::fromStdString(content_.status));
        // The approximate note shows only in ruler mode when the content flags it; in other modes
        // it is hidden along with the ruler part.
        syncShown(approximate_, content_.approximate);
        break;
    }
}

} // namespace veltoria
