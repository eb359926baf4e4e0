#include "app/platform/qt_settings_store.h"
#include "tests/support/virtual_time.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace veltoria {

class QtSettingsStoreTest : public QObject {
    Q_OBJECT

    static QString fileIn(const QTemporaryDir& dir) {
        return dir.filePath(QStringLiteral("settings.ini"));
    }
    static std::unique_ptr<QSettings> settingsAt(const QString& file) {
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    }
    // The file's bytes as they are on disk: another QSettings in this process would share the
    // store's unsynced changes and read them back.
    static QByteArray onDisk(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    test::VirtualClock clock;
    test::VirtualScheduler scheduler{clock};

private slots:
    void booleansSurviveTheFileAndOtherKindsDoNot() {
        QTemporaryDir dir;
        {
            QtSettingsStore store(settingsAt(fileIn(dir)), scheduler);
            store.setBool("autoConnect", false);
            store.setBool("liveApply", true);
            store.setString("sensorsPage", "charts");
            store.setData("instrumentPrefs.v1", {'{', '}', 0x00, 0xFF});
        }
        // A fresh store reads the file back, where Booleans are stored as text.
        auto settings = settingsAt(fileIn(dir));
        settings->setValue(QStringLiteral("odd"), QStringLiteral("yes"));
        settings->setValue(QStringLiteral("number"), 1);
        QtSettingsStore store(std::move(settings), scheduler);
        QCOMPARE(store.boolValue("autoConnect"), std::optional<bool>(false));
        QCOMPARE(store.boolValue("liveApply"), std::optional<bool>(true));
        QCOMPARE(store.boolValue("odd"), std::optional<bool>());
        QCOMPARE(store.boolValue("missing"), std::optional<bool>());
        QVERIFY(store.boolOr("odd", true));
        QVERIFY(!store.boolOr("autoConnect", true));
        QCOMPARE(store.stringValue("sensorsPage"), std::optional<std::string>("charts"));
        QCOMPARE(store.dataValue("instrumentPrefs.v1"),
                 (std::optional<std::vector<std::uint8_t>>({'{', '}', 0x00, 0xFF})));
        QCOMPARE(store.dataValue("sensorsPage"), std::optional<std::vector<std::uint8_t>>());
    }

    // A slider dragged across its range used to rewrite the whole file at each of its steps,
    // on the main thread.
    void aDragRewritesTheFileAFewTimesAndReadsSeeEveryStep() {
        QTemporaryDir dir;
        const QString file = fileIn(dir);
        QtSettingsStore store(settingsAt(file), scheduler);
        int rewrites = 0;
        QByteArray before = onDisk(file);
        for (int step = 0; step < 40; ++step) { // 40 steps of a 30 Hz drag
            const std::string value = std::to_string(step);
            store.setString("sensitivity", value);
            QCOMPARE(store.stringValue("sensitivity"), std::optional(value));
            QCoreApplication::processEvents(); // the turn of the event loop after the step
            scheduler.advance(1.0 / 30);
            const QByteArray now = onDisk(file);
            rewrites += now != before ? 1 : 0;
            before = now;
        }
        QVERIFY2(rewrites <= 3, qPrintable(QString::number(rewrites)));
        QVERIFY(!onDisk(file).contains("sensitivity=39"));
        scheduler.advance(QtSettingsStore::syncDelay);
        QVERIFY(onDisk(file).contains("sensitivity=39\n"));
        QCOMPARE(scheduler.pending(), std::size_t{0}); // nothing waits, nothing is timed
    }

    void waitingWritesReachTheFileWhenTheStoreGoesOrTheApplicationQuits() {
        QTemporaryDir dir;
        const QString file = fileIn(dir);
        {
            QtSettingsStore store(settingsAt(file), scheduler);
            store.setBool("autoConnect", false);
            QVERIFY(!onDisk(file).contains("autoConnect"));
        }
        QVERIFY(onDisk(file).contains("autoConnect=false\n"));

        QtSettingsStore store(settingsAt(file), scheduler);
        store.setBool("liveApply", true);
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        QVERIFY(onDisk(file).contains("liveApply=true\n"));
    }

    // A settings file that could not be written used to go unnoticed: QSettings wrote it later
    // and kept the failure in a status nobody read.
    void aSyncThatCannotReachTheFileIsReportedOnce() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("config"));
        const QString file = folder + QStringLiteral("/settings.ini");
        const auto block = [&] { // a regular file where the folder should be
            QDir(folder).removeRecursively();
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        };
        block();
        QtSettingsStore store(settingsAt(file), scheduler);
        QStringList reports;
        store.setWriteFailureHandler(
            [&](const std::string& why) { reports << QString::fromStdString(why); });

        store.setBool("autoConnect", false);
        QCOMPARE(reports.size(), 0); // not yet tried
        scheduler.advance(QtSettingsStore::syncDelay);
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].startsWith(QStringLiteral("Your settings could not be saved to \"") +
                                       file + QStringLiteral("\"")),
                 qPrintable(reports[0]));
        store.setString("sensorsPage", "charts");
        scheduler.advance(QtSettingsStore::syncDelay);
        store.setData("instrumentPrefs.v1", {'{', '}'});
        scheduler.advance(QtSettingsStore::syncDelay);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(store.boolValue("autoConnect"), std::optional<bool>(false)); // kept for the run

        // Once the file can be written again, what the run kept reaches it.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        store.setBool("liveApply", true);
        scheduler.advance(QtSettingsStore::syncDelay);
        QCOMPARE(reports.size(), 1);
        const QByteArray written = onDisk(file);
        QVERIFY2(written.contains("autoConnect=false\n") && written.contains("liveApply=true\n"),
                 written.constData());
    }
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::QtSettingsStoreTest)
#include "qt_settings_store_test.moc"
