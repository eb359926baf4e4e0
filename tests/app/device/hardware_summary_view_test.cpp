/*
 * Checks that HardwareSummaryView mirrors the link's hardware rows as label and value QLabel
 * pairs. The first test takes an AppModelRig from disconnected, with a single "Board" row, through
 * connectConfig to a multi-row summary and back again. Along the way it checks each cell's text,
 * colour, font and selection flags, and that cells of dropped rows are hidden. The second test
 * gives a USB device a long product name and lays the view in a 320-pixel-wide page. It then
 * checks that the value wraps over several lines yet still selects as one string.
 */
#include "app/device/hardware_summary_view.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "tests/app/support/settings_view_rig.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

using test::AppModelRig;
using test::textColor;

namespace {

// Long enough that the USB ID value cannot fit on one line in the 320-pixel page used below, which
// the wrap test depends on.
const std::string longName =
    "Veltoria development board with a rather long product string that cannot fit on one line";

} // namespace

class HardwareSummaryViewTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheSummaryRowsInOrder() {
        AppModelRig rig;
        // With autoConnect off the session stays disconnected after start, so the view first holds
        // only the single "Board" row.
        rig.settings.setBool("autoConnect", false);
        rig.plugInMIDI();
        rig.start();
        HardwareSummaryView view(rig.model->link());
        view.show();
        QCOMPARE(view.rows(), (std::vector<HardwareSummary::Row>{{"Board", "not connected"}}));
        auto [label, value] = view.cells(0);
        QCOMPARE(label->text(), QStringLiteral("Board"));
        QCOMPARE(value->text(), QStringLiteral("not connected"));
        // Labels are checked for the secondary colour; values are checked only for font, plain
        // text and mouse selection.
        QCOMPARE(textColor(label), Color::secondary());
        QCOMPARE(label->font(), Typography::font(TextStyle::caption));
        QCOMPARE(value->font(), Typography::font(TextStyle::caption));
        // Plain text means a value holding markup characters is shown literally, not interpreted.
        QCOMPARE(value->textFormat(), Qt::PlainText);
        QVERIFY(value->textInteractionFlags() & Qt::TextSelectableByMouse);

        rig.model->link().connectConfig();
        // Gives the handshake time to finish; the check below needs more than one row, which the
        // disconnected summary never has.
        rig.run(0.5);
        // The model's own rows are the reference, so the test does not hard-code which hardware
        // fields appear.
        const std::vector<HardwareSummary::Row> rows = rig.model->link().hardware().rows();
        QVERIFY(rows.size() > 1);
        QCOMPARE(view.rows(), rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto [l, v] = view.cells(static_cast<int>(i));
            QCOMPARE(l->text(), QString::fromStdString(rows[i].label));
            QCOMPARE(v->text(), QString::fromStdString(rows[i].value));
            QVERIFY(l->isVisibleTo(&view));
        }

        // Back to one row: the cells of the rows that went are hidden, not left standing.
        rig.model->link().disconnectConfig();
        // Lets the view react to the disconnect before its rows are read.
        test::settle();
        QCOMPARE(view.rows().size(), std::size_t(1));
        // Once its row is gone, cells(1) yields a null label rather than the old, hidden cell.
        QVERIFY(!view.cells(1).first);
        int visible = 0;
        for (const QLabel* cell : view.findChildren<QLabel*>()) {
            visible += cell->isVisibleTo(&view) ? 1 : 0;
        }
        // Two visible labels are the remaining row's label and value; every other QLabel child
        // must be hidden.
        QCOMPARE(visible, 2);
    }

    void aLongValueWrapsInsideItsCellAndCopiesWhole() {
        AppModelRig rig;
        rig.usb.deviceList = {UsbDevice{7, 0x1209, 3, longName}};
        rig.startConnected();
        rig.run(1.0);
        const std::vector<HardwareSummary::Row> rows = rig.model->link().hardware().rows();
        const auto usbRow = std::find_if(rows.begin(), rows.end(),
                                         [](const auto& row) { return row.label == "USB ID"; });
        QVERIFY(usbRow != rows.end());

        // The stretch under the view soaks up the page's spare height, so the value's height
        // reflects wrapping only.
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* view = new HardwareSummaryView(rig.model->link());
        column->addWidget(view);
        column->addStretch(1);
        page.resize(320, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // The row's index in the model's list is also its cell index in the view.
        QLabel* value = view->cells(static_cast<int>(usbRow - rows.begin())).second;
        const QString whole = QString::fromStdString(usbRow->value);
        QCOMPARE(value->text(), whole);
        QVERIFY(view->width() <= 320);
        // The value's right edge stays inside the view, so the text wraps rather than running past
        // it.
        QVERIFY(value->geometry().right() < view->width());
        const int lineHeight = QFontMetrics(value->font()).height();
        // At least two font line heights means the long string took more than one line.
        QVERIFY2(value->height() >= 2 * lineHeight, "the value should take several lines");
        // Selecting the full length and reading it back shows the wrapped text still copies as one
        // string, with no breaks inserted.
        value->setSelection(0, static_cast<int>(whole.size()));
        QCOMPARE(value->selectedText(), whole);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::HardwareSummaryViewTest)
#include "hardware_summary_view_test.moc"
