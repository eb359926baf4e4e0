/*
 * Answers the terminal before any window exists. textToPrint chooses the help or version text.
 * hasGraphicalSession checks the environment for a display or a platform. While a
 * WindowSystemGuard lives, it swaps Qt's message handler, so a fatal message ends the program with
 * one line and status 1. Once the application object exists, setUpApplicationIdentity gives the
 * application its name, version and desktop id, and builds the window icon from the bundled SVG.
 */
#include "app/shell/command_line.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace veltoria {

namespace CommandLine {

QString helpText() {
    return QStringLiteral(
        "Usage: veltoria [option...]\n"
        "The companion of the Veltoria instrument: its sound, sensors, MIDI and firmware.\n"
        "\n"
        "  --skip-splash          opens the window without the intro animation\n"
        "  --tab=home, --tab=presets, --tab=sensors, --tab=settings\n"
        "                         opens that tab\n"
        "  --tab=instrument       opens the Presets tab with the instrument page\n"
        "  --instrument-demo      runs the app instrument on a synthetic motion feed, for a\n"
        "                         demonstration\n"
        "  --help                 prints these options and exits\n"
        "  --version              prints the version and exits\n"
        "\n"
        "Only the first --tab= counts; unknown options and values are ignored. While Veltoria\n"
        "runs, starting it again brings its window forward with the new options applied.\n");
}

QString versionText() {
    return QStringLiteral(VELTORIA_APP_NAME " " VELTORIA_VERSION "\n");
}

std::optional<QString> textToPrint(const QStringList& arguments) {
    // "--help" is checked first, so it wins when both flags are given. For example, ["veltoria",
    // "--version", "--help"] prints the help text. Matching is exact, so "--HELP" is not
    // recognised.
    if (arguments.contains(QStringLiteral("--help"))) {
        return helpText();
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        return versionText();
    }
    return std::nullopt;
}

bool hasGraphicalSession(const QProcessEnvironment& environment) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        // A variable that is set but empty counts as unset. For example, DISPLAY="" with no other
        // variable set gives false.
        if (!environment.value(QLatin1String(name)).isEmpty()) {
            return true;
        }
    }
    return false;
}

QString noGraphicalSessionText() {
    return QStringLiteral("veltoria: no graphical session here (neither DISPLAY nor "
                          "WAYLAND_DISPLAY is set); start Veltoria from the desktop, or from a "
                          "terminal inside a desktop session.\n");
}

} // namespace CommandLine

namespace {

// This is shared by the guard's constructor, its destructor and the handler. It holds whatever
// handler was installed before the guard.
QtMessageHandler previousHandler = nullptr;

void stopWithoutWindowSystem(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    // Every message that is not fatal goes on, unchanged, to the handler that was replaced.
    if (type != QtFatalMsg) {
        previousHandler(type, context, message);
        return;
    }
    std::fputs("veltoria: the graphical session could not be reached; start Veltoria from the "
               "desktop, or from a terminal inside a desktop session.\n",
               stderr);
    // _Exit ends the process at once without running exit handlers, so Qt's own fatal path never
    // gets to abort.
    std::_Exit(1);
}

} // namespace

WindowSystemGuard::WindowSystemGuard() {
    // The replaced handler is kept so that the destructor can put it back.
    previousHandler = qInstallMessageHandler(stopWithoutWindowSystem);
}

WindowSystemGuard::~WindowSystemGuard() {
    qInstallMessageHandler(previousHandler);
}

void setUpApplicationIdentity() {
    QApplication::setApplicationName(QStringLiteral(VELTORIA_APP_NAME));
    QApplication::setApplicationVersion(QStringLiteral(VELTORIA_VERSION));
    // On Wayland the window's application id, which finds the desktop entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral(VELTORIA_APP_ID));
    QSvgRenderer picture(QStringLiteral(":/app-icon.svg"));
    QIcon icon;
    // Drawn at each size a window manager or task bar may ask for.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before the SVG
        // is drawn over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        picture.render(&painter);
        // The painter is ended so that drawing on the pixmap is finished before the pixmap is
        // copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    QApplication::setWindowIcon(icon);
}

} // namespace veltoria
