#pragma once

#include "kit/live/chart_series.h"
#include "kit/live/status_banner_info.h"

#include <QColor>

namespace veltoria {

/// The colour a chart line of `color` is stroked in.
QColor chartColor(ChartColor color);
/// The colour of a banner in `tone`: its symbol, and its fill at 10 %.
QColor bannerColor(BannerTone tone);

} // namespace veltoria
