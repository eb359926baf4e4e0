/*
 * Tests EndpointPicker in three parts: how its static label joins an endpoint's name, device,
 * Bluetooth, offline and port facts; how setChoices lists "None" then the endpoints and shows a
 * selection without reporting it; and that the chosen signal fires only for the user's own picks.
 */
#include "app/device/endpoint_picker.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace veltoria {

namespace {

// Builds a test endpoint: with a port index it also gets the device name "Veltoria"; with no port
// index it gets no device name.
MIDIEndpointInfo endpoint(std::int32_t id, std::string name, std::optional<int> portIndex = 1) {
    MIDIEndpointInfo e;
    e.id = id;
    e.name = std::move(name);
    e.deviceName = portIndex ? std::optional<std::string>("Veltoria") : std::nullopt;
    e.portIndex = portIndex;
    return e;
}

QStringList options(const EndpointPicker& picker) {
    QStringList texts;
    for (int i = 0; i < picker.comboBox()->count(); ++i) {
        texts << picker.comboBox()->itemText(i);
    }
    return texts;
}

} // namespace

class EndpointPickerTest : public QObject {
    Q_OBJECT

private slots:
    // Port indexes show one higher (0 is "port 1"); a device name differing from the endpoint name
    // is put in front with a dash, while a matching one shows once.
    void labelJoinsTitleBluetoothAndPort_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("deviceName"); // empty: an endpoint without a device
        QTest::addColumn<int>("portIndex");      // -1: not known
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("bluetooth");
        QTest::addColumn<QString>("label");
        QTest::newRow("offline, Bluetooth, port index 1")
            << "Veltoria"
            << "Veltoria" << 1 << true << true
            << "Veltoria (offline) \u00B7 Bluetooth \u00B7 port 2";
        QTest::newRow("plain, no port index") << "IAC Bus 1"
                                              << "" << -1 << false << false << "IAC Bus 1";
        QTest::newRow("port index 0 is port 1")
            << "Veltoria"
            << "Veltoria" << 0 << false << false << "Veltoria \u00B7 port 1";
        QTest::newRow("Bluetooth without port index")
            << "Veltoria BLE"
            << "" << -1 << false << true << "Veltoria BLE \u00B7 Bluetooth";
        QTest::newRow("offline only") << "Synth"
                                      << "" << -1 << true << false << "Synth (offline)";
        QTest::newRow("device and port names")
            << "MIDI 2"
            << "Veltoria" << 1 << false << false << "Veltoria \u2013 MIDI 2 \u00B7 port 2";
    }
    void labelJoinsTitleBluetoothAndPort() {
        QFETCH(QString, name);
        QFETCH(QString, deviceName);
        QFETCH(int, portIndex);
        QFETCH(bool, offline);
        QFETCH(bool, bluetooth);
        QFETCH(QString, label);
        MIDIEndpointInfo e;
        e.name = name.toStdString();
        // An empty device name column and a negative port index mean the field is left unset.
        if (!deviceName.isEmpty()) {
            e.deviceName = deviceName.toStdString();
        }
        if (portIndex >= 0) {
            e.portIndex = portIndex;
        }
        e.isOffline = offline;
        e.isBluetooth = bluetooth;
        QCOMPARE(EndpointPicker::label(e), label);
    }

    void showsNoneThenTheEndpointsAndTheSelection() {
        EndpointPicker picker(QStringLiteral("Replies from"));
        QCOMPARE(picker.title(), QStringLiteral("Replies from"));
        QSignalSpy chosen(&picker, &EndpointPicker::chosen);

        const std::vector<MIDIEndpointInfo> list = {endpoint(5, "Veltoria", 0),
                                                    endpoint(6, "Veltoria", 1)};
        // Selecting id 6 shows the third option, after "None" and id 5.
        picker.setChoices(list, 6);
        QCOMPARE(options(picker),
                 (QStringList{"None", "Veltoria \u00B7 port 1", "Veltoria \u00B7 port 2"}));
        QCOMPARE(picker.selection(), std::optional<std::int32_t>(6));
        picker.setChoices(list, std::nullopt);
        QCOMPARE(picker.comboBox()->currentText(), QStringLiteral("None"));
        QVERIFY(!picker.selection());
        // An id that is not listed (the port went away) shows no option rather than another one.
        picker.setChoices(list, 99);
        QCOMPARE(picker.comboBox()->currentIndex(), -1);
        QVERIFY(!picker.selection());
        // Showing the model's state is not a choice of the user.
        QCOMPARE(chosen.count(), 0);
    }

    void reportsOnlyTheUsersChoice() {
        EndpointPicker picker(QStringLiteral("Requests to"));
        std::vector<std::optional<std::int32_t>> chosen;
        connect(&picker, &EndpointPicker::chosen, this,
                [&chosen](std::optional<std::int32_t> id) { chosen.push_back(id); });
        picker.setChoices({endpoint(5, "A", std::nullopt), endpoint(6, "B", std::nullopt)}, 5);

        // Starting on id 5, Down picks 6, Up picks 5 again, and a second Up reaches "None", so
        // three user choices arrive in that order.
        QTest::keyClick(picker.comboBox(), Qt::Key_Down);
        QTest::keyClick(picker.comboBox(), Qt::Key_Up);
        QTest::keyClick(picker.comboBox(), Qt::Key_Up);
        QCOMPARE(chosen, (std::vector<std::optional<std::int32_t>>{6, 5, std::nullopt}));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::EndpointPickerTest)
#include "endpoint_picker_test.moc"
