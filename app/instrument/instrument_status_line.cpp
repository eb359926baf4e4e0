/*
 * Fills a two-row header from one `Values` bundle. The top row holds the scale title, the ring,
 * the INVERTED badge and the last strike, all on one baseline; the status line sits underneath.
 * `setValues` sends each piece through `syncText` or `syncShown`. The two static helpers build
 * text from plain values and never touch a widget. The constructor ends with `setValues({})`, so
 * the labels hold default text before the first real update.
 */
#include "app/instrument/instrument_status_line.h"

#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"
#include "kit/base/format.h"
#include "kit/instrument/app_midi_source.h"
#include "kit/instrument/compass_sector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veltoria {

namespace {

using V = Color::Veltoria;

// Copies exactly `size()` bytes, because a string_view need not end in a null.
QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Builds a label with the style's font variant and no wrapping, so it stays on one line.
QLabel* oneLine(TextStyle style, FontVariant variant, const QColor& color = QColor()) {
    QLabel* label = Typography::label(QString(), style, color);
    label->setFont(Typography::font(style, variant));
    label->setWordWrap(false);
    return label;
}

} // namespace

InstrumentStatusLine::InstrumentStatusLine(QWidget* parent)
    : QWidget(parent), scale_(oneLine(TextStyle::title2, {.weight = QFont::DemiBold})),
      ring_(oneLine(TextStyle::callout, {.monospaced = true}, V::ashLight())),
      inverted_(
          oneLine(TextStyle::caption, {.weight = QFont::DemiBold, .monospaced = true}, V::amber())),
      lastStrike_(oneLine(TextStyle::body, {.monospaced = true}, V::amber())),
      status_(Typography::label(QString(), TextStyle::caption, V::ash())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* first = new QHBoxLayout;
    first->setSpacing(12);
    first->addWidget(scale_, 0, Qt::AlignBaseline);
    first->addWidget(ring_, 0, Qt::AlignBaseline);
    // The badge text never changes; `setValues` only shows or hides the badge.
    inverted_->setText(QStringLiteral("INVERTED"));
    inverted_->setAccessibleName(QStringLiteral("Upside down"));
    first->addWidget(inverted_, 0, Qt::AlignBaseline);
    // The stretch pushes the last strike to the right end of the row.
    first->addStretch(1);
    first->addWidget(lastStrike_, 0, Qt::AlignBaseline);
    column->addLayout(first);
    column->addWidget(status_);
    setValues({});
}

void InstrumentStatusLine::setValues(const Values& values) {
    const InstrumentPrefs& prefs = values.prefs;
    // An unknown `scaleID` falls back to the first scale in `HandpanScale::all()`.
    const HandpanScale scale = HandpanScale::named(prefs.scaleID).value_or(HandpanScale::all()[0]);
    syncText(scale_, text(scale.title(prefs.dingMIDI)));
    syncText(ring_, text(title(values.snapshot.readout.ring)));
    syncShown(inverted_, values.snapshot.readout.upsideDown);

    // When this is empty, the label is hidden and keeps its old text and accessible name.
    const std::optional<QString> strike = lastStrikeText(values.snapshot);
    syncShown(lastStrike_, strike.has_value());
    if (strike) {
        syncText(lastStrike_, *strike);
        // Dereferencing `lastNote` and `lastStrike` is fine here, because `lastStrikeText` returns
        // a value only when both are set.
        const QString name =
            QStringLiteral("Last strike ") + text(values.snapshot.lastNote->name()) +
            QStringLiteral(", velocity ") + QString::number(values.snapshot.lastStrike->velocity);
        if (lastStrike_->accessibleName() != name) {
            lastStrike_->setAccessibleName(name);
        }
    }
    syncText(status_, statusText(values));
}

QString InstrumentStatusLine::statusText(const Values& values) {
    QString connection;
    // Not being live wins, whatever `gravityValid` says.
    if (!values.live) {
        connection = QStringLiteral("Not connected: connect on Home to see live motion");
    } else if (values.snapshot.readout.gravityValid) {
        connection = QStringLiteral("Motion live");
    } else {
        connection = QStringLiteral("Waiting for motion data");
    }
    // The stored channel counts from zero, so channel 0 is shown as "channel 1".
    const QString midi =
        values.midiOn
            ? QStringLiteral("Playing to ") + text(AppMIDISource::defaultName) +
                  QString::fromStdString(cformat(", channel %d", values.prefs.channel + 1))
            : QStringLiteral("App-generated MIDI off");
    // For example, live with no MIDI gives "Motion live · App-generated MIDI off".
    return connection + QStringLiteral(" · ") + midi;
}

std::optional<QString>
InstrumentStatusLine::lastStrikeText(const InstrumentRunner::Snapshot& snapshot) {
    if (!snapshot.lastStrike || !snapshot.lastNote) {
        return std::nullopt;
    }
    const InstrumentStrike& strike = *snapshot.lastStrike;
    // `& 7` keeps the index between 0 and 7, so a sector of 9 reads name 1. A strike with no
    // sector is labelled "ding".
    const QString where =
        strike.sector ? text(CompassSector::names[static_cast<std::size_t>(*strike.sector & 7)])
                      : QStringLiteral("ding");
    // The parts are separated by two spaces. The velocity is widened to long long to match `%lld`.
    return text(snapshot.lastNote->name()) + QStringLiteral("  ") + where +
           QString::fromStdString(cformat("  v%lld", static_cast<long long>(strike.velocity)));
}

} // namespace veltoria
