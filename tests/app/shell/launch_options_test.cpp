/*
 * Checks LaunchOptions::parse with a data-driven Qt test. Each row gives an argument list and the
 * tab, showInstrument, instrumentDemo and skipSplash values expected from it, and the test
 * compares the parsed result with a LaunchOptions built from those four values. The rows pin an
 * exact, case-sensitive spelling for each option, show that only the first --tab option counts
 * even when its value is unknown, and show that the first list entry is read like any other
 * argument.
 */
#include "app/shell/launch_options.h"

#include <QTest>

#include <optional>

namespace veltoria {

class LaunchOptionsTest : public QObject {
    Q_OBJECT

private slots:
    // Columns are declared in the same order as the fields of LaunchOptions, so each row's values
    // can be put straight into the expected aggregate.
    void argumentsAreReadExactlyAndTheFirstTabOptionDecides_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<AppTab>>("tab");
        QTest::addColumn<bool>("showInstrument");
        QTest::addColumn<bool>("instrumentDemo");
        QTest::addColumn<bool>("skipSplash");
        using Tab = std::optional<AppTab>;
        const QString app = QStringLiteral("/usr/bin/veltoria");
        // With only the program path, every field keeps its default: no tab and all three flags
        // false.
        QTest::newRow("none") << QStringList{app} << Tab() << false << false << false;
        QTest::newRow("sensors") << QStringList{app, "--tab=sensors"} << Tab(AppTab::sensors)
                                 << false << false << false;
        QTest::newRow("home") << QStringList{app, "--tab=home"} << Tab(AppTab::home) << false
                              << false << false;
        QTest::newRow("presets") << QStringList{app, "--tab=presets"} << Tab(AppTab::presets)
                                 << false << false << false;
        QTest::newRow("settings") << QStringList{app, "--tab=settings"} << Tab(AppTab::settings)
                                  << false << false << false;
        QTest::newRow("capital letter is unknown")
            << QStringList{app, "--tab=Settings"} << Tab() << false << false << false;
        QTest::newRow("empty value")
            << QStringList{app, "--tab="} << Tab() << false << false << false;
        // The unknown first value gives no tab, and the valid --tab=sensors after it is not used,
        // so a later --tab option never overrides an earlier one.
        QTest::newRow("an unknown first value hides later ones")
            << QStringList{app, "--tab=foo", "--tab=sensors"} << Tab() << false << false << false;
        // "instrument" is not a tab of its own: it selects the presets tab and sets showInstrument
        // as well.
        QTest::newRow("instrument opens the presets tab with its page")
            << QStringList{app, "--tab=instrument"} << Tab(AppTab::presets) << true << false
            << false;
        QTest::newRow("demo alone")
            << QStringList{app, "--instrument-demo"} << Tab() << false << true << false;
        QTest::newRow("flags need the exact spelling")
            << QStringList{app, "--Skip-Splash", "--instrument-demo=1", "-tab=settings"} << Tab()
            << false << false << false;
        QTest::newRow("all together, in any order")
            << QStringList{app, "--skip-splash", "--instrument-demo", "--tab=settings"}
            << Tab(AppTab::settings) << false << true << true;
        // No program path here: element zero is itself --tab=settings and beats the later
        // --tab=home, so parse does not skip the first entry.
        QTest::newRow("the program's path counts like any argument")
            << QStringList{"--tab=settings", "--tab=home"} << Tab(AppTab::settings) << false
            << false << false;
    }

    void argumentsAreReadExactlyAndTheFirstTabOptionDecides() {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<AppTab>, tab);
        QFETCH(bool, showInstrument);
        QFETCH(bool, instrumentDemo);
        QFETCH(bool, skipSplash);
        // Aggregate order is tab, showInstrument, instrumentDemo, skipSplash; the whole result is
        // compared at once through LaunchOptions' ==.
        const LaunchOptions expected{tab, showInstrument, instrumentDemo, skipSplash};
        QVERIFY(LaunchOptions::parse(arguments) == expected);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::LaunchOptionsTest)
#include "launch_options_test.moc"
