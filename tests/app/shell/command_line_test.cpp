/*
 * Checks two start-up concerns. The first is whether a process environment counts as a graphical
 * session, tested one variable at a time. The second is whether setting up the application
 * identity gives it its name, its desktop file name and a window icon with the expected sizes and
 * colours.
 */
#include "app/look/color.h"
#include "app/shell/command_line.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace veltoria {

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void aGraphicalSessionIsNamedByTheEnvironment_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing set") << QString() << QString() << false;
        // DISPLAY set but empty must not count as a session.
        QTest::newRow("empty display") << QStringLiteral("DISPLAY") << QString() << false;
        QTest::newRow("X11") << QStringLiteral("DISPLAY") << QStringLiteral(":0") << true;
        QTest::newRow("Wayland") << QStringLiteral("WAYLAND_DISPLAY") << QStringLiteral("wayland-0")
                                 << true;
        QTest::newRow("a platform chosen for Qt")
            << QStringLiteral("QT_QPA_PLATFORM") << QStringLiteral("offscreen") << true;
        QTest::newRow("something else")
            << QStringLiteral("TERM") << QStringLiteral("xterm") << false;
    }
    // Each row puts at most one variable into an otherwise empty environment, so the answer rests
    // on that variable alone.
    void aGraphicalSessionIsNamedByTheEnvironment() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, expected);
        QProcessEnvironment environment;
        if (!name.isEmpty()) {
            environment.insert(name, value);
        }
        QCOMPARE(CommandLine::hasGraphicalSession(environment), expected);
    }

    void theApplicationIsKnownByItsIdAndShowsItsIcon() {
        setUpApplicationIdentity();
        QCOMPARE(QApplication::applicationName(), QStringLiteral(VELTORIA_APP_NAME));
        QCOMPARE(QApplication::desktopFileName(), QStringLiteral(VELTORIA_APP_ID));

        // A widget with no icon of its own reports the application-wide icon, which is what the
        // setup installed.
        const QWidget window;
        const QIcon icon = window.windowIcon();
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
        // The mark in signal at the centre, on the stage's black inside a rounded tile.
        const QImage picture = icon.pixmap(QSize(64, 64)).toImage();
        // In the 64 px pixmap, x = 6 lies inside the tile but clear of the mark, and the rounding
        // cuts away the corner, so only alpha is checked there.
        QCOMPARE(picture.pixelColor(32, 32).rgb(), Color::Veltoria::signal().rgb());
        QCOMPARE(picture.pixelColor(6, 32).rgb(), Color::Veltoria::black().rgb());
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::CommandLineTest)
#include "command_line_test.moc"
