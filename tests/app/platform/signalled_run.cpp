// An application run that catches the signals of the session's end, for the quit test: it
// writes a setting, raises the signals its command line names at once, before the setting's
// delayed sync, and says on its standard output when its event loop quits.
//
//   signalled_run <settings file> loop|start|stuck|report <signal number>...
//
// "loop" raises them in the event loop's first turn, "start" before the loop runs; "stuck"
// raises them in the first turn and then never finishes quitting. "report" raises none: it
// says which of them are ignored, one line each, and ends.

#include "app/platform/qt_scheduler.h"
#include "app/platform/qt_settings_store.h"
#include "app/platform/quit_on_signals.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fputs("usage: signalled_run <settings file> loop|start|stuck|report <signal>...\n",
                   stderr);
        return 2;
    }
    const QString when = arguments[2];
    const veltoria::QuitOnSignals quitOnSignals;
    if (when == QStringLiteral("report")) {
        for (const QString& number : arguments.mid(3)) {
            struct sigaction action {};
            ::sigaction(number.toInt(), nullptr, &action);
            std::printf("%s %s\n", qPrintable(number),
                        action.sa_handler == SIG_IGN ? "ignored" : "caught");
        }
        return 0;
    }
    veltoria::QtScheduler scheduler(&application);
    veltoria::QtSettingsStore settings(
        std::make_unique<QSettings>(arguments[1], QSettings::IniFormat), scheduler);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [&] {
        std::puts("quitting");
        std::fflush(stdout);
        while (when == QStringLiteral("stuck")) {
            ::pause();
        }
    });
    const auto changeAndSignal = [&] {
        settings.setString("sensorsPage", "charts");
        for (const QString& number : arguments.mid(3)) {
            std::raise(number.toInt());
        }
    };
    if (when == QStringLiteral("start")) {
        changeAndSignal();
    } else {
        QTimer::singleShot(0, &application, changeAndSignal);
    }
    return QCoreApplication::exec();
}
