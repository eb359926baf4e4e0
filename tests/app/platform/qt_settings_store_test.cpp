#include "app/platform/qt_settings_store.h"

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
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::QtSettingsStoreTest)
#include "qt_settings_store_test.moc"
