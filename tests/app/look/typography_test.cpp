#include "app/look/typography.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include <memory>

namespace veltoria {

class TypographyTest : public QObject {
    Q_OBJECT

private slots:
    void stylesGrowFromCaption2ToLargeTitleAroundTheBody() {
        const TextStyle order[] = {
            TextStyle::largeTitle, TextStyle::title,   TextStyle::title2,  TextStyle::title3,
            TextStyle::headline,   TextStyle::body,    TextStyle::callout, TextStyle::subheadline,
            TextStyle::footnote,   TextStyle::caption, TextStyle::caption2};
        QFont body;
        body.setPointSizeF(10);
        double previous = 1e9;
        for (TextStyle style : order) {
            const double size = Typography::font(style, body).pointSizeF();
            QVERIFY(size <= previous);
            previous = size;
        }
        QCOMPARE(Typography::font(TextStyle::body, body).pointSizeF(), 10.0);
        QVERIFY(Typography::font(TextStyle::largeTitle, body).pointSizeF() > 18);
        QVERIFY(Typography::font(TextStyle::caption2, body).pointSizeF() < 8);

        // A body font sized in pixels scales the same way.
        QFont pixels;
        pixels.setPixelSize(13);
        QCOMPARE(Typography::font(TextStyle::largeTitle, pixels).pixelSize(), 26);
    }

    void variantsChangeOnlyWeightOrFamily() {
        const QFont headline = Typography::font(TextStyle::headline);
        QCOMPARE(headline.weight(), QFont::Bold);
        QCOMPARE(Typography::font(TextStyle::body).weight(), QFont::Normal);
        const QFont semibold = Typography::semibold(TextStyle::title2);
        QCOMPARE(semibold.weight(), QFont::DemiBold);
        QCOMPARE(semibold.pointSizeF(), Typography::font(TextStyle::title2).pointSizeF());
        const QFont mono = Typography::monospaced(TextStyle::caption);
        QVERIFY(QFontInfo(mono).fixedPitch());
        QCOMPARE(mono.pointSizeF(), Typography::font(TextStyle::caption).pointSizeF());
    }

    void labelsNeverReadTextAsMarkup() {
        std::unique_ptr<QLabel> label(
            Typography::label(QStringLiteral("<b>Veltoria</b>"), TextStyle::caption));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->font().pointSizeF(), Typography::font(TextStyle::caption).pointSizeF());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::TypographyTest)
#include "typography_test.moc"
