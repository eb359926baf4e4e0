/*
 * Turns the process's arguments into LaunchOptions and applies them to the model. This happens
 * once at first show through applyLaunchOverrides, and again through bringForward each time a
 * later launch reaches the running window.
 */
#include "app/shell/launch_options.h"

#include <QString>
#include <QWidget>

#include <array>
#include <utility>

namespace veltoria {

namespace {

const QString tabPrefix = QStringLiteral("--tab=");

/// The "--tab=" values that name a tab directly.
const std::array<std::pair<QString, AppTab>, 4>& tabNames() {
    static const std::array<std::pair<QString, AppTab>, 4> names = {{
        {QStringLiteral("home"), AppTab::home},
        {QStringLiteral("presets"), AppTab::presets},
        {QStringLiteral("sensors"), AppTab::sensors},
        {QStringLiteral("settings"), AppTab::settings},
    }};
    return names;
}

// An unknown value leaves options.tab empty. For example, "sensors" selects the Sensors tab, but
// "Sensors" selects nothing.
void readTab(const QString& value, LaunchOptions& options) {
    // "instrument" is not a tab of its own. It means the Presets tab with the instrument page
    // shown.
    if (value == QStringLiteral("instrument")) {
        options.tab = AppTab::presets;
        options.showInstrument = true;
        return;
    }
    for (const auto& [name, tab] : tabNames()) {
        if (value == name) {
            options.tab = tab;
            return;
        }
    }
}

} // namespace

LaunchOptions LaunchOptions::parse(const QStringList& arguments) {
    LaunchOptions options;
    for (const QString& argument : arguments) {
        if (argument.startsWith(tabPrefix, Qt::CaseSensitive)) {
            // mid removes the prefix, so "--tab=presets" becomes "presets".
            readTab(argument.mid(tabPrefix.size()), options);
            break; // the first one decides, whatever it says
        }
    }
    // contains matches whole arguments exactly, wherever they appear in the list.
    options.instrumentDemo = arguments.contains(QStringLiteral("--instrument-demo"));
    options.skipSplash = arguments.contains(QStringLiteral("--skip-splash"));
    return options;
}

void applyLaunchOverrides(const LaunchOptions& options, AppModel& model) {
    if (options.tab) {
        model.setTab(*options.tab);
    }
    if (options.showInstrument) {
        // This can only switch the instrument page on. Without the option, it leaves the page as
        // it is.
        model.appInstrument().setShowInstrument(true);
    }
    if (options.instrumentDemo) {
        model.appInstrument().startDemo();
    }
}

void bringForward(QWidget& window, AppModel& model, const LaunchOptions& options,
                  const LaunchTokens& tokens, const WindowActivation& activation) {
    applyLaunchOverrides(options, model);
    // Only the minimised bit is cleared, so a window that was maximised or full screen stays that
    // way.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    activation.activate(window, tokens);
}

} // namespace veltoria
