#pragma once

#include "app/model/app_model.h"
#include "app/platform/window_activation.h"

#include <QStringList>

class QWidget;

#include <optional>

namespace veltoria {

/// What the command line asks of the window at launch: which tab to open, whether to show the
/// instrument page, whether to run the instrument's demonstration feed and whether to skip the
/// splash.
struct LaunchOptions {
    /// The tab the first "--tab=" argument names; none when there is none or its value is unknown.
    std::optional<AppTab> tab;
    /// "--tab=instrument": the Presets tab with the instrument page shown.
    bool showInstrument = false;
    /// "--instrument-demo" was given.
    bool instrumentDemo = false;
    /// "--skip-splash" was given.
    bool skipSplash = false;

    /// Reads the process's arguments, the program's own path included (it is looked at like the
    /// others). Only the first argument that begins with "--tab=" counts, even when its value
    /// is unknown; values and flags are compared exactly, case included. Unknown arguments are
    /// ignored. Never fails.
    static LaunchOptions parse(const QStringList& arguments);

    bool operator==(const LaunchOptions&) const = default;
};

/// Applies the tab and instrument-page choices and starts the instrument's demonstration feed
/// when asked; the splash is the window's own business. Main thread only.
void applyLaunchOverrides(const LaunchOptions& options, AppModel& model);

/// A later launch of the program while this one runs: applies its options as at launch (the
/// splash aside) and brings `window` forward through `activation` with the launcher's `tokens`,
/// restored if it was minimised. Main thread only.
void bringForward(QWidget& window, AppModel& model, const LaunchOptions& options,
                  const LaunchTokens& tokens, const WindowActivation& activation);

} // namespace veltoria
