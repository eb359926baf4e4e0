/*
 * Checks that each text style's font is sized from a body font, in both points and pixels, never
 * goes below an eight-point floor unless the body itself is smaller, and changes only weight or
 * family in its variants. Label text must be shown as plain text. Every test builds its fonts
 * through Typography and compares the sizes, weights and families it asks for.
 */
#include "app/look/typography.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QTest>

#include <memory>

namespace veltoria {

namespace {

// Listed from largest to smallest: the ordering test walks this array and expects each size to be
// no larger than the one before.
const TextStyle allStyles[] = {TextStyle::largeTitle, TextStyle::title,       TextStyle::title2,
                               TextStyle::title3,     TextStyle::headline,    TextStyle::body,
                               TextStyle::callout,    TextStyle::subheadline, TextStyle::footnote,
                               TextStyle::caption,    TextStyle::caption2};

} // namespace

class TypographyTest : public QObject {
    Q_OBJECT

private slots:
    void stylesGrowFromCaption2ToLargeTitleAroundTheBody() {
        QFont body;
        body.setPointSizeF(13);
        // Starts above any real size, so the first style always passes and sets the bound for the
        // rest.
        double previous = 1e9;
        for (TextStyle style : allStyles) {
            const double size = Typography::font(style, body).pointSizeF();
            QVERIFY(size <= previous);
            previous = size;
        }
        QCOMPARE(Typography::font(TextStyle::body, body).pointSizeF(), 13.0);
        // With a 13-point body: body stays 13, largeTitle doubles it to 26, and caption comes out
        // at 10.
        QCOMPARE(Typography::font(TextStyle::largeTitle, body).pointSizeF(), 26.0);
        QCOMPARE(Typography::font(TextStyle::caption, body).pointSizeF(), 10.0);

        // A body font sized in pixels scales the same way.
        QFont pixels;
        // A font sized in pixels reports a point size of -1 in Qt, so the check reads pixelSize
        // instead: 13 px gives a 26 px largeTitle.
        pixels.setPixelSize(13);
        QCOMPARE(Typography::font(TextStyle::largeTitle, pixels).pixelSize(), 26);
    }

    // Under Qt's default 9-point font the captions and footnotes used to come out near 7 points.
    void noStyleIsSmallerThanEightPointsUnlessTheBodyIs_data() {
        QTest::addColumn<QFont>("body");
        // least is the smallest size any style may take, e.g. 8 for a 9 or 10 point body, but 7
        // for a 7 point body and 9 for a 9 px body.
        QTest::addColumn<double>("least"); // in the unit the body is sized in
        const auto points = [](double size) {
            QFont font;
            font.setPointSizeF(size);
            return font;
        };
        const auto pixels = [](int size) {
            QFont font;
            font.setPixelSize(size);
            return font;
        };
        QTest::newRow("9 pt") << points(9) << 8.0;
        QTest::newRow("10 pt") << points(10) << 8.0;
        QTest::newRow("7 pt body: nothing larger than the body") << points(7) << 7.0;
        QTest::newRow("12 px") << pixels(12) << 11.0;
        QTest::newRow("9 px body") << pixels(9) << 9.0;
    }

    void noStyleIsSmallerThanEightPointsUnlessTheBodyIs() {
        QFETCH(QFont, body);
        QFETCH(double, least);
        const auto size = [&body](const QFont& font) {
            // Picks the unit the body was sized in: a pixel-sized body has a point size of -1, so
            // pixel sizes are compared for it.
            return body.pointSizeF() > 0 ? font.pointSizeF()
                                         : static_cast<double>(font.pixelSize());
        };
        for (TextStyle style : allStyles) {
            for (bool monospaced : {false, true}) {
                // Both the plain and the monospaced form of every style must keep the floor.
                QVERIFY(size(Typography::font(style, body, {.monospaced = monospaced})) >= least);
            }
        }
        // caption2, the last and smallest style, must land exactly on the floor rather than merely
        // above it.
        QCOMPARE(size(Typography::font(TextStyle::caption2, body)), least);
    }

    void variantsChangeOnlyWeightOrFamily() {
        const QFont headline = Typography::font(TextStyle::headline);
        QCOMPARE(headline.weight(), QFont::Bold);
        QCOMPARE(Typography::font(TextStyle::body).weight(), QFont::Normal);
        const QFont semibold = Typography::semibold(TextStyle::title2);
        QCOMPARE(semibold.weight(), QFont::DemiBold);
        QCOMPARE(semibold.pointSizeF(), Typography::font(TextStyle::title2).pointSizeF());
        // What the code asks for, not which font the machine resolves that to: a monospace
        // family without fixed-pitch metadata must not fail here.
        const QFont mono = Typography::monospaced(TextStyle::caption);
        // Compares what was asked for, the system fixed font family with a Monospace hint and the
        // fixed-pitch flag, not the font the machine resolves.
        QCOMPARE(mono.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        QCOMPARE(mono.styleHint(), QFont::Monospace);
        QVERIFY(mono.fixedPitch());
        QCOMPARE(mono.pointSizeF(), Typography::font(TextStyle::caption).pointSizeF());
    }

    void labelsNeverReadTextAsMarkup() {
        std::unique_ptr<QLabel> label(
            Typography::label(QStringLiteral("<b>Veltoria</b>"), TextStyle::caption));
        // Text that looks like markup must not be rendered as rich text.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->font().pointSizeF(), Typography::font(TextStyle::caption).pointSizeF());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::TypographyTest)
#include "typography_test.moc"
