/*
 * Segment is a checkable button that draws its title centred, with a rounded fill under it while
 * checked. SegmentedPicker lines its segments up in a horizontal layout over a rounded track that
 * it paints itself. An exclusive QButtonGroup keeps at most one segment checked and turns a user's
 * click into `picked` with the segment's id. `setCurrent` checks a segment directly; the group
 * only emits `idClicked` for clicks, so setting it from code stays quiet.
 */
#include "app/live/segmented_picker.h"

#include "app/look/color.h"
#include "app/look/focus_ring.h"
#include "app/look/return_key.h"
#include "app/look/widget_sync.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>

namespace veltoria {

namespace {

// The segment's radius is the track's minus the inset (7 − 2 = 5), so a chosen segment's corners
// follow the track's at an even 2-pixel gap.
constexpr qreal trackRadius = 7;
constexpr qreal segmentRadius = 5;
// The track shows this many pixels around the segments and between them, as the row's margins and
// spacing.
constexpr int trackInset = 2;
constexpr int segmentPaddingX = 14;
constexpr int segmentPaddingY = 4;

} // namespace

Segment::Segment(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reaching as far as the track's edge, and no further.
    FocusRing::install(this, [this] {
        // The outline is shrunk by the ring's reach less the inset, and its radius by the same
        // amount, so it stays concentric with the segment's corners.
        const double inset = FocusRing::reach - trackInset;
        return FocusRing::Outline{QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                  segmentRadius - inset};
    });
    ReturnKey::install(this);
}

// The title's width plus 14 pixels on each side, and the font's height plus 4 above and below.
QSize Segment::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * segmentPaddingX,
            metrics.height() + 2 * segmentPaddingY};
}

void Segment::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill covers the whole segment; an unchecked segment shows the track beneath it.
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::Veltoria::unavailable());
        painter.drawRoundedRect(QRectF(rect()), segmentRadius, segmentRadius);
    }
    painter.setPen(isChecked() ? Color::Veltoria::warmWhite() : Color::Veltoria::ashLight());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// The layout and the group are children of the picker, so they live exactly as long as it does.
SegmentedPicker::SegmentedPicker(QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), group_(new QButtonGroup(this)) {
    row_->setContentsMargins(trackInset, trackInset, trackInset, trackInset);
    row_->setSpacing(trackInset);
    group_->setExclusive(true);
    // `idClicked` fires only on a click, so a check set from code never emits `picked`.
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedPicker::picked);
}

void SegmentedPicker::addSegment(const QString& text, int id) {
    // Made without a parent; adding it to the row reparents it into the picker.
    auto* segment = new Segment(text);
    group_->addButton(segment, id);
    row_->addWidget(segment);
}

void SegmentedPicker::setCurrent(int id) {
    // An id with no segment leaves the current choice unchanged.
    if (QAbstractButton* chosen = group_->button(id)) {
        syncChecked(chosen, true);
    }
}

QAbstractButton* SegmentedPicker::segment(int id) const {
    return group_->button(id);
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::Veltoria::graphite());
    painter.drawRoundedRect(QRectF(rect()), trackRadius, trackRadius);
}

} // namespace veltoria
