/*
 * Checks that a Card lays out its children from the top-left corner inside its padding, with
 * spacing between them. The card must span the whole width of its page even when it holds little
 * content. The card must also paint a graphite panel with rounded corners.
 */
#include "app/look/capsule_button.h"
#include "app/look/card.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "tests/support/widget_pixels.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace veltoria {

class CardTest : public QObject {
    Q_OBJECT

private slots:
    // The page has no margins and a stretch below the card, so the card must be exactly 400 wide
    // and only as tall as its content.
    void littleContentStillSpansTheWidthAtTheLeadingEdge() {
        QWidget page;
        page.resize(400, 300);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* card = new Card;
        column->addWidget(card);
        column->addStretch(1);
        auto* word = new QLabel(QStringLiteral("Hi"));
        auto* button = new PrimaryButton(QStringLiteral("Connect"));
        QLabel* wrapping =
            Typography::label(QStringLiteral("A sentence long enough to wrap. ").repeated(6));
        card->addWidget(word);
        card->addWidget(button);
        card->addWidget(wrapping);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QCOMPARE(card->width(), 400);
        QCOMPARE(word->x(), Card::padding);
        QCOMPARE(word->y(), Card::padding);
        QCOMPARE(button->x(), Card::padding);
        // The button keeps its natural width and is not stretched across the card; the wrapping
        // label fills the width between the two paddings.
        QCOMPARE(button->width(), button->sizeHint().width());
        // QRect::bottom() is the last row inside the widget, so the next widget starts one row
        // below it, plus the card's spacing.
        QCOMPARE(button->y(), word->geometry().bottom() + 1 + Card::spacing);
        QCOMPARE(wrapping->x(), Card::padding);
        QCOMPARE(wrapping->width(), 400 - 2 * Card::padding);
        // The card ends one padding below the last child, with nothing added after it.
        QCOMPARE(card->height(), wrapping->geometry().bottom() + 1 + Card::padding);
    }

    void drawsARoundedGraphitePanel() {
        Card card;
        card.resize(300, 120);
        const QImage image = test::renderWidget(card, Qt::black);
        // Samples at the middle of the top edge and of the left edge, 2 points in from the border,
        // must be the graphite fill.
        QVERIFY(test::colorNear(image.pixelColor(150, 2), Color::Veltoria::graphite()));
        QVERIFY(test::colorNear(image.pixelColor(2, 60), Color::Veltoria::graphite()));
        // The corners are cut by the 20-point radius.
        QVERIFY(test::colorNear(image.pixelColor(1, 1), Qt::black));
        QVERIFY(test::colorNear(image.pixelColor(298, 118), Qt::black));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::CardTest)
#include "card_test.moc"
