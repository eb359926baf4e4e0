#pragma once

#include "kit/instrument/instrument_prefs.h"
#include "kit/instrument/instrument_runner.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace veltoria {

/// The instrument screen's header: the handpan's title, the ring the board is tilted into, an
/// "INVERTED" badge while it is upside down, the last strike, and a line saying whether motion
/// arrives and where the notes go. A plain view of the values it is given.
class InstrumentStatusLine : public QWidget {
    Q_OBJECT

public:
    /// What the header shows.
    struct Values {
        InstrumentRunner::Snapshot snapshot;
        InstrumentPrefs prefs;
        /// The session is ready or the demonstration feed runs.
        bool live = false;
        /// The application's own MIDI source exists.
        bool midiOn = false;
    };

    explicit InstrumentStatusLine(QWidget* parent = nullptr);

    /// Shows `values`, touching only what changed. Main thread only.
    void setValues(const Values& values);

    /// "Motion live · Playing to Veltoria Instrument, channel 1" and the like.
    static QString statusText(const Values& values);
    /// "A3  NE  v96", or "D3  ding  v40"; none unless the snapshot has a last strike and note.
    static std::optional<QString> lastStrikeText(const InstrumentRunner::Snapshot& snapshot);

    QLabel* scaleTitle() const { return scale_; }
    QLabel* ring() const { return ring_; }
    QLabel* inverted() const { return inverted_; }
    QLabel* lastStrike() const { return lastStrike_; }
    QLabel* status() const { return status_; }

private:
    QLabel* scale_;
    QLabel* ring_;
    QLabel* inverted_;
    QLabel* lastStrike_;
    QLabel* status_;
};

} // namespace veltoria
