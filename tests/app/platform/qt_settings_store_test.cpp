#include "app/platform/qt_settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace veltoria {

class QtSettingsStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QSettings> settingsIn(const QTemporaryDir& dir) {
        return std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")),
                                           QSettings::IniFormat);
    }

private slots:
    void booleansSurviveTheFileAndOtherKindsDoNot() {
        QTemporaryDir dir;
        {
            QtSettingsStore store(settingsIn(dir));
            store.setBool("autoConnect", false);
            store.setBool("liveApply", true);
            store.setString("sensorsPage", "charts");
            store.setData("instrumentPrefs.v1", {'{', '}', 0x00, 0xFF});
        }
        // A fresh store reads the file back, where Booleans are stored as text.
        auto settings = settingsIn(dir);
        settings->setValue(QStringLiteral("odd"), QStringLiteral("yes"));
        settings->setValue(QStringLiteral("number"), 1);
        QtSettingsStore store(std::move(settings));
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

    // A settings file that could not be written used to go unnoticed: QSettings wrote it later
    // and kept the failure in a status nobody read.
    void aWriteThatCannotReachTheFileIsReportedOnce() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("config"));
        const auto block = [&] { // a regular file where the folder should be
            QDir(folder).removeRecursively();
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        };
        block();
        QtSettingsStore store(std::make_unique<QSettings>(folder + QStringLiteral("/settings.ini"),
                                                          QSettings::IniFormat));
        QStringList reports;
        store.setWriteFailureHandler(
            [&](const std::string& why) { reports << QString::fromStdString(why); });

        store.setBool("autoConnect", false);
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].startsWith(QStringLiteral("Your settings could not be saved to \"") +
                                       folder + QStringLiteral("/settings.ini\"")),
                 qPrintable(reports[0]));
        store.setString("sensorsPage", "charts");
        store.setData("instrumentPrefs.v1", {'{', '}'});
        QCOMPARE(reports.size(), 1);
        QCOMPARE(store.boolValue("autoConnect"), std::optional<bool>(false)); // kept for the run

        // Once the file can be written again, what the run kept reaches it.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        store.setBool("liveApply", true);
        QCOMPARE(reports.size(), 1);
        QSettings written(folder + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        QCOMPARE(written.value(QStringLiteral("autoConnect")).toString(), QStringLiteral("false"));
        QCOMPARE(written.value(QStringLiteral("liveApply")).toString(), QStringLiteral("true"));
    }
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::QtSettingsStoreTest)
#include "qt_settings_store_test.moc"
