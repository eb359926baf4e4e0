#include <QApplication>
#include <QMainWindow>
#include <QStringList>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltoria"));
    QApplication::setApplicationVersion(QStringLiteral(VELTORIA_VERSION));
    const bool skipSplash = app.arguments().contains(QStringLiteral("--skip-splash"));
    (void)skipSplash; // the splash arrives with the real window

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Veltoria"));
    window.resize(980, 720);
    window.show();
    return app.exec();
}
