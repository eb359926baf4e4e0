#pragma once

#include "kit/live/chart_series.h"
#include "kit/live/status_banner_info.h"

#include <QColor>

namespace veltoria {

/// The colour a chart line of `color` is stroked in.
QColor chartColor(ChartColor color);
/// The colour of a banner in `tone`: its symbol, and its fill at 10 %.
QColor bannerColor(BannerTone tone);

/// `color` at `opacity` times its own opacity.
QColor faded(QColor color, double opacity);
/// The faintest foreground on the dark stage, for tracks and wells behind a value.
QColor quaternaryColor();

} // namespace veltoria
