#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltoria {

/// What the program answers on the terminal before it opens a window: its options, its
/// version, and that it needs a graphical session. Needs no application object; any thread.
namespace CommandLine {

/// The options, as `--help` prints them.
QString helpText();
/// "Veltoria " and the version, as `--version` prints it.
QString versionText();
/// The text to print and exit with when the arguments ask for one: "--help" (which wins) or
/// "--version" anywhere among them; none otherwise.
std::optional<QString> textToPrint(const QStringList& arguments);

/// Whether the environment names a graphical session or a platform for the window: DISPLAY,
/// WAYLAND_DISPLAY or QT_QPA_PLATFORM set and not empty.
bool hasGraphicalSession(const QProcessEnvironment& environment);
/// The one line the program prints when there is no graphical session.
QString noGraphicalSessionText();

} // namespace CommandLine

/// While it lives, Qt's failure to reach the window system ends the program with one line
/// saying what to do and status 1, instead of Qt's advice to reinstall and an abort. Only
/// around the making of the application object; main thread.
class WindowSystemGuard {
public:
    WindowSystemGuard();
    ~WindowSystemGuard();
    WindowSystemGuard(const WindowSystemGuard&) = delete;
    WindowSystemGuard& operator=(const WindowSystemGuard&) = delete;
};

/// The application's name, version, desktop entry and icon, as the desktop knows them. Call
/// once the application object exists and before the first window is made. Main thread.
void setUpApplicationIdentity();

} // namespace veltoria
