#pragma once

#include "kit/link/monitor_model.h"
#include "kit/live/monitor_texts.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace veltoria {

class TickLabel;

/// One labelled bar of the channel panel: the label in a 120-point column, the bar filled to
/// the value (0 to 1) and the number at the right in a 70-point column.
class Meter : public QWidget {
    Q_OBJECT

public:
    explicit Meter(QWidget* parent = nullptr);

    /// Shows `meter`, touching only what changed.
    void set(const MonitorTexts::Meter& meter);

    QString label() const;
    QString text() const;
    /// The bar's fill in thousandths.
    int fill() const;

private:
    QLabel* label_;
    QProgressBar* bar_;
    TickLabel* text_;
};

/// The held notes as capsules in the signal colour, wrapping onto further lines; "–" when none.
class NoteChips : public QWidget {
    Q_OBJECT

public:
    explicit NoteChips(QWidget* parent = nullptr);

    /// Shows `chips`; repaints only when they changed.
    void setChips(QStringList chips);
    const QStringList& chips() const { return chips_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Where each chip stands in a row `width` wide.
    std::vector<QRectF> layoutChips(int width) const;

    QStringList chips_;
};

/// The live state of one MIDI channel: its held notes, pitch bend and pressure, and every
/// controller seen below the channel mode messages, as bars. Main thread only.
class ChannelPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int labelWidth = 120;

    explicit ChannelPanel(QWidget* parent = nullptr);

    /// Shows `state` with a bend range of `bendRange` semitones. Reuses its bars; it only adds
    /// one when more controllers are shown than ever before.
    void setState(const ChannelState& state, int bendRange);

    NoteChips* notes() const { return notes_; }
    /// The bars shown, top to bottom.
    std::vector<const Meter*> meters() const;

private:
    QVBoxLayout* column_;
    NoteChips* notes_;
    std::vector<Meter*> meters_;
};

} // namespace veltoria
