/*
 * Checks that a word-wrapped TickLabel in a vertical layout grows to exactly the lines its text
 * needs and shrinks back when the text gets shorter. The label's height is compared with one font
 * line, or with the wrapped text's bounding rectangle.
 */
#include "app/live/tick_label.h"
#include "tests/app/support/app_model_rig.h"

#include <QFontMetrics>
#include <QTest>
#include <QVBoxLayout>

namespace veltoria {

class TickLabelTest : public QObject {
    Q_OBJECT

private slots:
    void wrappedTextTakesTheLinesItNeedsAndNoMore() {
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        auto* label = new TickLabel;
        label->setWordWrap(true);
        layout->addWidget(label);
        // The stretch takes the spare height of the 400-point column, so the label keeps its own
        // height instead of being stretched to fill it.
        layout->addStretch(1);
        const int line = QFontMetrics(label->font()).height();
        // The column is twenty "x" advances wide, so "one line" fits but the long sentence has to
        // wrap.
        column.resize(QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("x")) * 20, 400);
        column.show();

        label->setText(QStringLiteral("one line"));
        test::settle();
        QCOMPARE(label->height(), line);

        label->setText(QStringLiteral("a sentence far too long for so narrow a column"));
        test::settle();
        QVERIFY(label->height() >= 2 * line);
        // The wrapped text is measured at the label's own width, with 1000 as a height that never
        // limits it, so the label must be just as tall as that text.
        const QRect bounds = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000),
                                                               Qt::TextWordWrap, label->text());
        QCOMPARE(label->height(), bounds.height());

        label->setText(QStringLiteral("short again"));
        test::settle();
        QCOMPARE(label->height(), line);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::TickLabelTest)
#include "tick_label_test.moc"
