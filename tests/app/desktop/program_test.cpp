#include "app/shell/command_line.h"
#include "tests/support/temporary_folder.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>

namespace veltoria {

namespace {

/// Generous: a sanitized build starts slowly on a busy machine.
constexpr int patience = 60000;

/// The environment of a text console: no display, no platform chosen for Qt.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QLatin1String(name));
    }
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return environment;
}

/// What one run of the program printed and how it ended.
struct Run {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out;
    QString err;
};

/// Runs the program as the desktop starts it: with the default action for the signals that end
/// a session, whatever this test inherited (a background job of a script ignores SIGINT).
Run runProgram(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] {
        for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
            std::signal(number, SIG_DFL);
        }
    });
    process.start(QStringLiteral(VELTORIA_PROGRAM), arguments);
    Run run;
    run.finished = process.waitForFinished(patience);
    run.status = process.exitStatus();
    run.code = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

/// The options the README's table lists, each as written there.
QStringList readmeOptions() {
    QFile readme(QStringLiteral(VELTORIA_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList options;
    const QRegularExpression option(QStringLiteral("`(--[^`]+)`"));
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("| `--"))) {
            const QString firstCell = line.section(QLatin1Char('|'), 1, 1);
            for (const auto& match : option.globalMatch(firstCell)) {
                options << match.captured(1);
            }
        }
    }
    return options;
}

/// A session of the program's own: a fresh home, with the settings under its .config, and a
/// runtime folder for the single-instance socket; offscreen.
QProcessEnvironment privateSession(const test::TemporaryFolder& home) {
    const std::filesystem::path runtime = home / "run";
    std::filesystem::create_directory(runtime);
    ::chmod(runtime.c_str(), 0700);
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.path().string()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        environment.remove(QLatin1String(name));
    }
    return environment;
}

QByteArray contentsOf(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void versionAndHelpNeedNoDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version") << QStringList{QStringLiteral("--version")}
                                 << QStringLiteral("Veltoria " VELTORIA_VERSION "\n");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << CommandLine::helpText();
        QTest::newRow("help wins over version")
            << QStringList{QStringLiteral("--version"), QStringLiteral("--help")}
            << CommandLine::helpText();
    }
    void versionAndHelpNeedNoDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const Run run = runProgram(arguments, withoutDisplay());
        QVERIFY(run.finished);
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, expected);
        QCOMPARE(run.err, QString());
    }

    void theHelpListsEveryOptionOfTheReadme() {
        const QStringList options = readmeOptions();
        QVERIFY(options.size() >= 7);
        for (const QString& option : options) {
            QVERIFY2(CommandLine::helpText().contains(option), qPrintable(option));
        }
    }

    void withoutAGraphicalSessionItSaysSoInOneLine_data() {
        QTest::addColumn<QString>("display");
        QTest::newRow("no display named") << QString();
        // A display that is named but cannot be reached ends in the same kind of line, not in
        // Qt's abort.
        QTest::newRow("display unreachable") << QStringLiteral(":9876");
    }
    void withoutAGraphicalSessionItSaysSoInOneLine() {
        QFETCH(QString, display);
        QProcessEnvironment environment = withoutDisplay();
        if (!display.isEmpty()) {
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        const Run run = runProgram({QStringLiteral("--skip-splash")}, environment);
        QVERIFY(run.finished);
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 1);
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty(), qPrintable(run.err));
        QVERIFY2(lines.last().startsWith(QStringLiteral("veltoria: ")), qPrintable(run.err));
        QVERIFY2(lines.last().contains(QStringLiteral("start Veltoria from the desktop")),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("Reinstalling")), qPrintable(run.err));
    }

    // The program's own wiring of the hand-over; what the first run makes of it is shown with
    // the window in the shell's single-instance test.
    void aSecondRunHandsOverAndEnds() {
        const test::TemporaryFolder home("veltoria-program");
        const std::filesystem::path runtime = home / "run";
        const QProcessEnvironment environment = privateSession(home);

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(QStringLiteral(VELTORIA_PROGRAM), {QStringLiteral("--skip-splash")});
        QVERIFY(first.waitForStarted(patience));
        const std::filesystem::path socket = runtime / VELTORIA_APP_ID ".socket";
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(socket), patience);

        const Run second = runProgram({QStringLiteral("--tab=settings")}, environment);
        QVERIFY(second.finished);
        QCOMPARE(second.code, 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished(patience);
    }

    void theSessionsEndAndCtrlQQuitAsClosingTheWindowDoes_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("SIGTERM, the session ending") << QString::number(SIGTERM);
        QTest::newRow("SIGINT, Ctrl+C") << QString::number(SIGINT);
        QTest::newRow("SIGHUP, the terminal closed") << QString::number(SIGHUP);
        QTest::newRow("Ctrl+Q in the window") << QStringLiteral("ctrl+q");
    }
    // A setting changed just before the session ended was lost, and the program ended by the
    // signal left its socket behind; Ctrl+Q did nothing.
    void theSessionsEndAndCtrlQQuitAsClosingTheWindowDoes() {
        QFETCH(QString, how);
        const test::TemporaryFolder home("veltoria-program");
        QProcessEnvironment environment = privateSession(home);
        // The plugin clicks the Sensors tab's "Charts" view, which the program keeps in its
        // settings, and quits in the same turn (change_then_quit.cpp).
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VELTORIA_TEST_PLUGINS));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
                           QStringLiteral("veltoriachangethenquit:%1").arg(how));

        const Run run = runProgram(
            {QStringLiteral("--skip-splash"), QStringLiteral("--tab=sensors")}, environment);
        QVERIFY(run.finished);
        QVERIFY2(run.status == QProcess::NormalExit,
                 qPrintable(QStringLiteral("ended by signal %1\n%2").arg(run.code).arg(run.err)));
        QCOMPARE(run.code, 0);
        QVERIFY(!std::filesystem::exists(home / "run" / VELTORIA_APP_ID ".socket"));
        QVERIFY(!std::filesystem::exists(home / "run" / VELTORIA_APP_ID ".lock"));
        const QByteArray settings = contentsOf(home / ".config/Velto/Veltoria.conf");
        QVERIFY2(settings.contains("sensorsPage=charts\n"), settings.constData());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::ProgramTest)
#include "program_test.moc"
