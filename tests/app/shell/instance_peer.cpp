// The application's start as its test runs it twice: the single-instance claim, then the window
// over the fake instrument, and a later launch brought forward as the program does. Arguments:
// the folder of the lock and the socket, then the command line. Prints "ready" once the window
// is up, and for each later launch "raised startup-id=<id> activation-token=<token>" with the
// tokens the window was raised with, then "launched tab=<tab> windows=<visible windows>"; a
// launch that handed over prints "handed over" and exits 0.

#include "app/platform/single_instance.h"
#include "app/platform/window_activation.h"
#include "app/shell/content_view.h"
#include "app/shell/launch_options.h"
#include "tests/app/support/app_model_rig.h"
#include "tests/app/support/fake_file_dialogs.h"

#include <QApplication>

#include <chrono>
#include <cstdio>

namespace {

using namespace veltoria;

int visibleWindows() {
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        count += widget->isVisible() ? 1 : 0;
    }
    return count;
}

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    const LaunchTokens tokens = launchTokensFromEnvironment();
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments();
    const QString folder = arguments.takeAt(1);
    SingleInstance instance(folder, QStringLiteral("peer"));
    switch (instance.claim(arguments, std::chrono::seconds(30), tokens)) {
    case SingleInstance::Claim::running:
        break;
    case SingleInstance::Claim::handedOver:
        say(QStringLiteral("handed over"));
        return 0;
    default:
        say(instance.errorText());
        return 1;
    }
    test::AppModelRig rig;
    rig.baseFolder = folder.toStdString(); // the test's, which it removes: the peer is killed
    rig.start();
    test::FakeFileDialogs files;
    ContentView window(*rig.model, rig.scheduler, files, LaunchOptions::parse(arguments));
    window.show();
    // The offscreen platform has no desktop to hand the tokens to: the run says which it got.
    const WindowActivation activation{[](QWidget& raised, const LaunchTokens& given) {
        raised.raise();
        raised.activateWindow();
        say(QStringLiteral("raised startup-id=%1 activation-token=%2")
                .arg(QString::fromStdString(given.startupId),
                     QString::fromStdString(given.activationToken)));
    }};
    QObject::connect(&instance, &SingleInstance::launched, &window,
                     [&](const QStringList& launched, const LaunchTokens& given) {
                         bringForward(window, *rig.model, LaunchOptions::parse(launched), given,
                                      activation);
                         say(QStringLiteral("launched tab=%1 windows=%2")
                                 .arg(static_cast<int>(rig.model->tab()))
                                 .arg(visibleWindows()));
                     });
    say(QStringLiteral("ready"));
    return app.exec();
}
