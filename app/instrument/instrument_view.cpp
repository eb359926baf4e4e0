/*
 * A scroll area whose content box holds the feedback column and the controls. The box is vertical,
 * and turns horizontal once the width passes `twoColumnsAbove`. `refresh` reads the instrument's
 * snapshot and preferences and pushes them into the five feedback widgets. A `RefreshGate`
 * triggers it whenever the link or the instrument changes. Resizes and feedback layout requests
 * run `arrange` and then `fitRing`, which gives the ring whatever height the other rows leave.
 * Showing, hiding and destruction report visibility through `setOnScreen`, which ignores repeats.
 */
#include "app/instrument/instrument_view.h"

#include "app/instrument/instrument_controls.h"
#include "app/instrument/instrument_ring.h"
#include "app/instrument/instrument_status_line.h"
#include "app/instrument/roll_readout.h"
#include "app/instrument/strength_trace.h"
#include "app/instrument/tilt_strip.h"
#include "app/look/refresh_gate.h"
#include "app/look/veltoria_stage.h"
#include "app/model/app_instrument.h"
#include "app/model/device_link.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

namespace {

// Used both for the content margins and in `fitRing`'s arithmetic, so the two stay consistent.
constexpr int padding = 16;
// `fitRing` counts three of these gaps, one between each pair of the four rows: status, ring, tilt
// and readouts.
constexpr int feedbackSpacing = 14;

// The height `widget` takes at `width`.
int heightAt(const QWidget* widget, int width) {
    // Wrapping widgets report a height for a given width; the others fall back to their size hint.
    return widget->hasHeightForWidth() ? widget->heightForWidth(width)
                                       : widget->sizeHint().height();
}

} // namespace

InstrumentView::InstrumentView(AppInstrument& instrument, DeviceLink& link, QWidget* parent)
    : QScrollArea(parent), link_(link), instrument_(&instrument) {
    setWindowTitle(QStringLiteral("Instrument"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::ClickFocus); // no unmarked stop in the Tab order

    auto* content = new QWidget;
    columns_ = new QBoxLayout(QBoxLayout::TopToBottom, content);
    columns_->setContentsMargins(padding, padding, padding, padding);
    columns_->setSpacing(columnSpacing);
    feedback_ = buildFeedback();
    // The feedback takes stretch 1 and the controls 0, so extra room goes to the feedback.
    columns_->addWidget(feedback_, 1, Qt::AlignTop);
    controls_ = new InstrumentControls(instrument);
    columns_->addWidget(controls_, 0, Qt::AlignTop);
    setWidget(content);
    veltoriaGround(this);
    arrange();
    // A status line that wraps anew or a larger font changes what is left for the ring.
    feedback_->installEventFilter(this);

    // `refresh` runs once now to fill the widgets, and later whenever the gate fires.
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    gate->follow(&instrument, &AppInstrument::changed);
    refresh();
}

InstrumentView::~InstrumentView() {
    // Tells the instrument the view is gone if it was on screen; if it never was, nothing is
    // called.
    setOnScreen(false);
}

QWidget* InstrumentView::buildFeedback() {
    auto* feedback = new QWidget;
    auto* column = new QVBoxLayout(feedback);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(feedbackSpacing);
    status_ = new InstrumentStatusLine;
    column->addWidget(status_);
    ring_ = new InstrumentRing;
    column->addWidget(ring_);
    tilt_ = new TiltStrip;
    column->addWidget(tilt_);

    auto* readouts = new QHBoxLayout;
    readouts->setSpacing(24);
    // `instrument_` is a `QPointer`, so the button does nothing once the instrument is destroyed.
    roll_ = new RollReadout([this] {
        // The dial jumps back at once rather than at the next tick.
        if (instrument_) {
            instrument_->resetRoll();
        }
    });
    readouts->addWidget(roll_, 0, Qt::AlignTop);
    trace_ = new StrengthTrace;
    readouts->addWidget(trace_, 1, Qt::AlignTop);
    column->addLayout(readouts);
    column->addStretch(1);
    return feedback;
}

bool InstrumentView::showsTwoColumns() const {
    return columns_->direction() == QBoxLayout::LeftToRight;
}

void InstrumentView::arrange() {
    // The strict `>` matters: a width of 760 gives one column and 761 gives two. The early return
    // keeps widths from being reapplied on every resize.
    const bool two = twoColumns(width());
    if (two == showsTwoColumns()) {
        return;
    }
    columns_->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (two) {
        controls_->setFixedWidth(controlsWidth);
    } else {
        // Undoes `setFixedWidth` by restoring the default minimum and maximum, so the controls can
        // span the single column.
        controls_->setMinimumWidth(0);
        controls_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void InstrumentView::fitRing() {
    // Viewport 1000 wide: 1000 − 32 = 968, or 968 − 350 = 618 beside the controls.
    int width = viewport()->width() - 2 * padding;
    if (showsTwoColumns()) {
        width -= controlsWidth + columnSpacing;
    }
    // The roll and the trace sit side by side, so the taller of the two counts.
    const int readouts = std::max(heightAt(roll_, width), heightAt(trace_, width));
    const int others = 2 * padding + 3 * feedbackSpacing + heightAt(status_, width) +
                       heightAt(tilt_, width) + readouts;
    // If the other rows need more than the viewport height minus 240, the ring stays at 240 and
    // the content grows past the viewport, which the vertical scroll bar then covers.
    ring_->setLargestSide(std::max(smallestFittedRing, viewport()->height() - others));
}

void InstrumentView::refresh() {
    const AppInstrument& instrument = *instrument_;
    const InstrumentRunner::Snapshot& snapshot = instrument.instrumentSnapshot();
    const InstrumentPrefs& prefs = instrument.instrumentPrefs();
    status_->setValues({
        .snapshot = snapshot,
        .prefs = prefs,
        .live = link_.session().isReady() || instrument.instrumentDemo() != nullptr,
        .midiOn = instrument.appMIDIOn(),
    });
    ring_->setValues(snapshot, prefs);
    tilt_->setValues(snapshot.readout, prefs.settings);
    roll_->setValues(snapshot.readout, prefs.settings.up);
    trace_->setValues(snapshot, prefs.settings);
}

void InstrumentView::setOnScreen(bool onScreen) {
    if (onScreen == onScreen_) {
        return;
    }
    onScreen_ = onScreen;
    if (instrument_) {
        instrument_->setInstrumentVisible(onScreen);
    }
}

void InstrumentView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // The base handler runs first, then the instrument is told the view is visible.
    setOnScreen(true);
}

void InstrumentView::hideEvent(QHideEvent* event) {
    QScrollArea::hideEvent(event);
    setOnScreen(false);
}

void InstrumentView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    arrange();
    // `arrange` must run first, because `fitRing` reads the current direction to decide whether to
    // subtract the controls' width.
    fitRing();
}

bool InstrumentView::eventFilter(QObject* watched, QEvent* event) {
    // A rewrapped status line or a font change in the feedback refits the ring; the event still
    // goes on to the base class.
    if (watched == feedback_ && event->type() == QEvent::LayoutRequest) {
        fitRing();
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace veltoria
