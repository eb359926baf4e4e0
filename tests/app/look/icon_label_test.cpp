/*
 * Checks how IconLabel colours its image and shows its text. Each colour check renders the label
 * off-screen and samples the most opaque pixel in a square at its left edge. The first test
 * follows the colour rules in order: first the stage's text colour, then setColor, which moves
 * both text and image, then setImageColor, which moves only the image. The second test gives the
 * label its stage parent only after it is built. The third test checks that markup is shown as
 * plain text.
 */
#include "app/look/color.h"
#include "app/look/icon_label.h"
#include "app/look/veltoria_stage.h"
#include "tests/support/widget_pixels.h"

#include <QLabel>
#include <QTest>

namespace veltoria {

namespace {

// The image sits at the left, one text line high.
QColor imageTint(IconLabel& label) {
    // The square's side is the text font's line height.
    const int side = QFontMetrics(label.textLabel()->font()).height();
    // A transparent background lets the most opaque pixel be the image's own ink rather than the
    // background.
    return test::mostOpaquePixel(test::renderWidget(label, Qt::transparent).copy(0, 0, side, side));
}

} // namespace

class IconLabelTest : public QObject {
    Q_OBJECT

private slots:
    void imageTakesTheTextColourUnlessGivenItsOwn() {
        QWidget page;
        veltoriaStage(&page);
        auto* label = new IconLabel(QStringLiteral("checkmark.circle.fill"),
                                    QStringLiteral("Connected"), TextStyle::headline, &page);
        label->adjustSize();
        // A tolerance of 0 asks for an exact match: before any colour is set, the image carries
        // the stage's text colour unchanged.
        QVERIFY(test::colorNear(imageTint(*label), Color::Veltoria::warmWhite(), 0));

        label->setColor(Color::Veltoria::connected());
        QCOMPARE(label->textLabel()->palette().color(QPalette::WindowText),
                 Color::Veltoria::connected());
        QVERIFY(test::colorNear(imageTint(*label), Color::Veltoria::connected(), 0));

        // setImageColor overrides only the image, so the text must keep the colour that setColor
        // gave it.
        label->setImageColor(Color::Veltoria::ashLight());
        QVERIFY(test::colorNear(imageTint(*label), Color::Veltoria::ashLight(), 0));
        QCOMPARE(label->textLabel()->palette().color(QPalette::WindowText),
                 Color::Veltoria::connected());
    }

    void imageFollowsTheStageWhenPlacedOnItAfterBeingBuilt() {
        // Used to keep the default palette's black: the image read the text's palette, which
        // had not yet heard of the change when the label redrew its image.
        auto* label = new IconLabel(QStringLiteral("cable.connector"),
                                    QStringLiteral("Connect your Veltoria"), TextStyle::headline);
        QWidget page;
        veltoriaStage(&page);
        label->setParent(&page);
        label->adjustSize();
        // Only the stage's palette can make the image warm white here, so a match shows that the
        // reparenting reached the image.
        QVERIFY(test::colorNear(imageTint(*label), Color::Veltoria::warmWhite()));
    }

    void textIsPlainAndAnUnknownImageLeavesItAlone() {
        // The text is italic markup and the symbol name has no image, so both the plain text
        // format and the text's place can be checked.
        IconLabel label(QStringLiteral("no.such.symbol"), QStringLiteral("<i>Veltoria 1A2B</i>"));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QCOMPARE(label.textLabel()->textFormat(), Qt::PlainText);
        // With no image to show, the text starts at the label's left edge with no gap kept for an
        // image.
        QCOMPARE(label.textLabel()->x(), 0);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::IconLabelTest)
#include "icon_label_test.moc"
