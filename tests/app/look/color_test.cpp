/*
 * Checks that each colour in the Color::Veltoria palette is an opaque RGB colour whose components
 * and hex name are exactly those given in the table rows.
 */
#include "app/look/color.h"

#include <QTest>

namespace veltoria {

class ColorTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a colour's components as fractions with about three decimals, and its hex
    // name.
    void paletteColoursAreTheExactComponents_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("blue");
        QTest::addColumn<QString>("hex");
        using V = Color::Veltoria;
        QTest::newRow("black") << V::black() << 0.047 << 0.047 << 0.051 << "#0c0c0d";
        QTest::newRow("graphite") << V::graphite() << 0.137 << 0.137 << 0.149 << "#232326";
        QTest::newRow("ash") << V::ash() << 0.541 << 0.522 << 0.502 << "#8a8580";
        QTest::newRow("ashLight") << V::ashLight() << 0.702 << 0.678 << 0.643 << "#b3ada4";
        QTest::newRow("warmWhite") << V::warmWhite() << 0.957 << 0.945 << 0.918 << "#f4f1ea";
        QTest::newRow("signal") << V::signal() << 1.0 << 0.353 << 0.122 << "#ff5a1f";
        QTest::newRow("amber") << V::amber() << 1.0 << 0.69 << 0.125 << "#ffb020";
        QTest::newRow("unavailable") << V::unavailable() << 0.333 << 0.322 << 0.302 << "#55524d";
        QTest::newRow("connected") << V::connected() << 0.435 << 0.682 << 0.604 << "#6fae9a";
    }

    void paletteColoursAreTheExactComponents() {
        QFETCH(QColor, color);
        QFETCH(double, red);
        QFETCH(double, green);
        QFETCH(double, blue);
        QFETCH(QString, hex);
        QCOMPARE(color.spec(), QColor::Rgb);
        // The 1e-4 tolerance allows for fractions rounded to three decimals, while the name()
        // comparison below pins the exact value.
        QVERIFY(qAbs(color.redF() - red) < 1e-4);
        QVERIFY(qAbs(color.greenF() - green) < 1e-4);
        QVERIFY(qAbs(color.blueF() - blue) < 1e-4);
        QCOMPARE(color.alphaF(), 1.0f);
        // QColor::name() gives lower-case "#rrggbb", so the expected hex strings must be lower
        // case.
        QCOMPARE(color.name(), hex);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::ColorTest)
#include "color_test.moc"
