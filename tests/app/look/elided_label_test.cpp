#include "app/look/elided_label.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace veltoria {

namespace {

const QString ellipsis(QChar(0x2026));
// The two names that once set the window's width: one word of 306 letters, and 61 letters
// with spaces; and a short one.
const QString oneLongWord = QStringLiteral("Windchime").repeated(34);
const QString longWithSpaces =
    QStringLiteral("Slow evening strings over the warm drone of a distant harmony");
const QString shortName = QStringLiteral("Warm pad");

// The text's width on one line in `label`'s font.
int advance(const QLabel& label, const QString& text) {
    return QFontMetrics(label.font()).horizontalAdvance(text);
}

} // namespace

class ElidedLabelTest : public QObject {
    Q_OBJECT

private slots:
    void theLeastWidthIsAnEllipsisWhateverTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << shortName;
        QTest::newRow("one long word") << oneLongWord;
        QTest::newRow("long with spaces") << longWithSpaces;
    }
    void theLeastWidthIsAnEllipsisWhateverTheText() {
        QFETCH(QString, text);
        ElidedLabel label(text, TextStyle::headline);
        const ElidedLabel bare(QString(), TextStyle::headline);
        QCOMPARE(label.minimumSizeHint().width(), bare.minimumSizeHint().width());
        QCOMPARE(label.minimumSizeHint().width(), advance(label, ellipsis));
        QCOMPARE(label.minimumSizeHint().height(), label.sizeHint().height());
        // It asks for room for the whole text, and shows it whole when given that.
        QVERIFY(label.sizeHint().width() >= advance(label, text));
        label.resize(label.sizeHint());
        QCOMPARE(label.shownText(), text);
        QVERIFY(!label.isElided());
        QVERIFY(label.tip().isEmpty());
        // A frame and a margin add to both.
        label.setMargin(3);
        QCOMPARE(label.minimumSizeHint().width(), advance(label, ellipsis) + 6);
    }

    void aTextWiderThanTheLabelEndsInAnEllipsisAndIsWholeInItsTip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("one long word") << oneLongWord << 200;
        QTest::newRow("long with spaces") << longWithSpaces << 200;
        QTest::newRow("down to its least width") << longWithSpaces << 0;
    }
    void aTextWiderThanTheLabelEndsInAnEllipsisAndIsWholeInItsTip() {
        QFETCH(QString, text);
        QFETCH(int, width);
        ElidedLabel label(text);
        label.resize(std::max(width, label.minimumSizeHint().width()), label.sizeHint().height());
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        const QString shown = label.shownText();
        QVERIFY2(shown.endsWith(ellipsis), qPrintable(shown));
        QVERIFY(text.startsWith(shown.chopped(1)));
        QVERIFY(advance(label, shown) <= label.width());
        QVERIFY(label.isElided());
        // The whole text stays the label's, for a screen reader too, and shows as its tip.
        QCOMPARE(label.text(), text);
        QCOMPARE(QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Name), text);
        QCOMPARE(label.tip(), text);
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&label, &help);
        QTRY_COMPARE(QToolTip::text(), text);
        QToolTip::hideText();

        // Widened to its whole text, it shows it all and leaves the tip to whatever it had.
        label.setToolTip(QStringLiteral("Preset"));
        label.resize(label.sizeHint());
        QCOMPARE(label.shownText(), text);
        QCOMPARE(label.tip(), QStringLiteral("Preset"));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::ElidedLabelTest)
#include "elided_label_test.moc"
