#pragma once

#include "kit/link/device_config.h"
#include "kit/sound/zone_strip_layout.h"

#include <QPixmap>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

namespace veltoria {

/// The tilt-plus-strike note zones of a sound as a strip of labelled bars from "roll left" to
/// "roll right"; given a live roll, the zone under it is marked and a needle stands at it. It
/// draws what `ZoneStripLayout` says for its width. The bars at rest are drawn once for a sound
/// and width, and a live roll repaints only where the needle and the marked zone were and are,
/// nothing while the needle moved less than a pixel.
class ZoneStrip : public QWidget {
    Q_OBJECT

public:
    /// Room above and below the bars, where the needle reaches beyond them.
    static constexpr int overhang = static_cast<int>(ZoneStripLayout::needleOverhang);
    /// Between the bars and the caption row.
    static constexpr int captionGap = 3;

    explicit ZoneStrip(QWidget* parent = nullptr);

    /// Draws `config`'s zones with the labels shifted by `octave`, marking the zone of `roll`
    /// when given. Redraws only when something changed. Main thread only.
    void setSound(const DeviceConfig& config, std::optional<double> roll = std::nullopt,
                  int octave = 0);

    /// The layout for the current width.
    ZoneStripLayout layout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// The bars unmarked with their labels and the captions, drawn once for an octave; and
    /// each bar's label font for when it is marked.
    struct Resting {
        QPixmap picture;
        std::vector<QFont> markedFonts;
    };

    void updateAccessibleName();
    /// Repaints what a new roll over the same bars changed since the marks were drawn.
    void updateMarks(double roll);
    const Resting& resting(const ZoneStripLayout& zones);
    void paintBar(QPainter& painter, const ZoneStripLayout::Bar& bar, const QFont& font) const;

    DeviceConfig config_;
    std::optional<double> roll_;
    int octave_ = 0;
    std::map<int, Resting> resting_; // by octave, for the current sound and size
    /// The marks of the roll as last painted; none when no roll was.
    std::optional<ZoneStripLayout::Mark> drawn_;
};

} // namespace veltoria
