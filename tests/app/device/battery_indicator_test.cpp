/*
 * Checks that BatteryIndicator, built over the model's link, turns the instrument's reported
 * battery state into a label, colour, accessible name and icon, and hides itself when there is
 * nothing to show. Each case first connects an AppModelRig whose fake instrument reports a chosen
 * DeviceStatus, and only then builds the indicator, so the widget starts from a status the link
 * already holds. The rows pin the amber threshold: 15 % and 0 % are amber, 16 % is not, and
 * charging keeps even 15 % in the normal colour. Later cases change the status after construction
 * to show that the widget follows disconnects, reconnects and polls.
 */
#include "app/device/battery_indicator.h"
#include "app/look/color.h"
#include "app/look/veltoria_icon.h"
#include "tests/app/support/settings_view_rig.h"

#include <QLabel>
#include <QTest>

namespace veltoria {

using Battery = DeviceStatus::Battery;
using test::AppModelRig;
using test::textColor;

class BatteryIndicatorTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheChargeAmberOnlyWhenLow_data() {
        QTest::addColumn<Battery>("battery");
        QTest::addColumn<int>("percent"); // -1: not known
        QTest::addColumn<bool>("charging");
        QTest::addColumn<QString>("text"); // empty: the indicator is hidden
        QTest::addColumn<QColor>("color");
        const QColor amber = Color::Veltoria::amber();
        const QColor ashLight = Color::Veltoria::ashLight();
        QTest::newRow("15 %") << Battery::present << 15 << false << "15 %" << amber;
        QTest::newRow("16 %") << Battery::present << 16 << false << "16 %" << ashLight;
        QTest::newRow("0 %") << Battery::present << 0 << false << "0 %" << amber;
        // Charging overrides the low-charge warning: the same 15 % that is amber in the first row
        // reads ashLight here, with the charging state joined by a middle dot.
        QTest::newRow("15 % charging")
            << Battery::present << 15 << true << "15 % \u00B7 charging" << ashLight;
        // Without a percentage the label falls back to the word "battery" rather than hiding.
        QTest::newRow("unknown charge") << Battery::present << -1 << false << "battery" << ashLight;
        QTest::newRow("unknown charge, charging")
            << Battery::present << -1 << true << "battery \u00B7 charging" << ashLight;
        // A missing battery and one of unknown presence both hide the widget, whatever percentage
        // is set; the null QColor is never compared because the case returns early.
        QTest::newRow("absent") << Battery::absent << 50 << false << "" << QColor();
        QTest::newRow("unknown") << Battery::unknown << 50 << false << "" << QColor();
    }
    void showsTheChargeAmberOnlyWhenLow() {
        QFETCH(Battery, battery);
        QFETCH(int, percent);
        QFETCH(bool, charging);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        DeviceStatus status;
        status.battery = battery;
        status.charging = charging;
        // A negative percent leaves batteryPercent untouched, so the status carries no reported
        // charge.
        if (percent >= 0) {
            status.batteryPercent = percent;
        }
        AppModelRig rig(test::bluetoothSetup(status));
        test::connectWithStatus(rig);
        // Fails early if the status never reached the link, which would otherwise surface as a
        // misleading visibility mismatch.
        QVERIFY(rig.model->link().hardware().status);

        QWidget page;
        auto* indicator = new BatteryIndicator(rig.model->link(), &page);
        // isVisibleTo is used because the page is never shown; it reports whether the indicator
        // would be visible once the page is.
        QCOMPARE(indicator->isVisibleTo(&page), !text.isEmpty());
        if (text.isEmpty()) {
            return;
        }
        QCOMPARE(indicator->textLabel()->text(), text);
        QCOMPARE(textColor(indicator->textLabel()), color);
        // The accessible name is "Battery " followed by the session status's own batteryText, so
        // assistive tools hear the wording the model produces.
        QCOMPARE(indicator->accessibleName(),
                 QStringLiteral("Battery ") +
                     QString::fromStdString(rig.model->link().session().status()->batteryText()));
        auto* icon = indicator->findChild<VeltoriaIcon*>();
        QVERIFY(icon);
        QCOMPARE(icon->name(), QStringLiteral("battery"));
        QCOMPARE(icon->iconSize(), 14);
    }

    void takesNoSpaceWithoutAConnectedInstrument() {
        AppModelRig rig(test::bluetoothSetup(test::batteryStatus(15)));
        test::connectWithStatus(rig);
        QWidget page;
        auto* indicator = new BatteryIndicator(rig.model->link(), &page);
        page.show();
        QVERIFY(indicator->isVisibleTo(&page));
        rig.model->link().disconnectConfig();
        test::settle();
        QVERIFY(!indicator->isVisibleTo(&page));

        // Hidden by itself, it still comes back when the battery does.
        rig.model->link().connectConfig();
        // Bounded at 90 steps so that a widget that never reappears fails the check below instead
        // of looping forever.
        for (int i = 0; i < 90 && !indicator->isVisibleTo(&page); ++i) {
            rig.step();
        }
        QVERIFY(indicator->isVisibleTo(&page));
    }

    void followsTheReportedCharge() {
        AppModelRig rig(test::bluetoothSetup(test::batteryStatus(16)));
        test::connectWithStatus(rig);
        QWidget page;
        auto* indicator = new BatteryIndicator(rig.model->link(), &page);
        page.show();
        QCOMPARE(textColor(indicator->textLabel()), Color::Veltoria::ashLight());
        // Only the fake instrument's status changes here; the widget learns of it through the
        // link's next poll, crossing from 16 % to the amber 15 %.
        rig.device.setStatus(test::batteryStatus(15));
        rig.run(2.5); // the next status poll
        QCOMPARE(indicator->textLabel()->text(), QStringLiteral("15 %"));
        QCOMPARE(textColor(indicator->textLabel()), Color::Veltoria::amber());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::BatteryIndicatorTest)
#include "battery_indicator_test.moc"
