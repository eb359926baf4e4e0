/*
 * Checks the icon library and VeltoriaIcon: each icon state tints the whole shape in its own
 * colour, and names that are unknown or shaped like paths give empty results. Every image the
 * views use must resolve to a valid SVG that draws something. A QIcon takes a tint per mode and
 * state, the mark renders in the signal colour, and a wide image is fitted and centred in a
 * square. Pixel checks go through the local isTransparent helper and the shared widget pixel
 * helpers.
 */
#include "app/look/color.h"
#include "app/look/icon_library.h"
#include "app/look/veltoria_icon.h"
#include "tests/support/widget_pixels.h"

#include <QSvgRenderer>
#include <QTest>

namespace veltoria {

namespace {

// Every image the views name: the symbols, the application's "icon-" images, the mark and
// the lockup.
const char* const kDesignImages[] = {
    "house",
    "gearshape",
    "battery.0",
    "battery.25",
    "battery.50",
    "battery.75",
    "battery.100",
    "battery.100.bolt",
    "exclamationmark.triangle",
    "cable.connector",
    "checkmark.circle",
    "checkmark.circle.fill",
    "xmark.octagon",
    "slider.horizontal.3",
    "waveform.path.ecg",
    "cpu",
    "arrow.down.circle",
    "info.circle",
    "circle",
    "hourglass",
    "speaker.slash",
    "arrow.right",
    "music.note",
    "pianokeys",
    "speaker.wave.2",
    "arrow.up.and.down.and.arrow.left.and.right",
    "hand.tap",
    "level",
    "waveform",
    "hand.draw",
    "wind",
    "arrow.down",
    "arrow.up",
    "arrow.left",
    "arrow.up.forward",
    "arrow.down.backward",
    "arrow.down.forward",
    "arrow.left.and.right",
    "arrow.up.and.down",
    "rotate.3d",
    "arrow.triangle.2.circlepath",
    "plus",
    "square.and.arrow.down",
    "pencil",
    "checkmark.seal",
    "checkmark.seal.fill",
    "externaldrive",
    "externaldrive.badge.checkmark",
    "shippingbox",
    "pause.circle",
    "figure.wave",
    "questionmark.circle",
    "stop.circle",
    "dot.radiowaves.left.and.right",
    "arrow.up.circle.fill",
    "arrow.down.circle.fill",
    "icon-presets",
    "icon-live-monitor",
    "icon-wireless",
    "icon-battery",
    "icon-axes-calibrate",
    "icon-firmware-update",
    "rhodonea-glyph",
    "lockup-primary",
};

// Returns true only when every pixel has zero alpha; an empty or null image has no pixels and so
// also counts as transparent.
bool isTransparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() != 0) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

class VeltoriaIconTest : public QObject {
    Q_OBJECT

private slots:
    void eachStateTintsTheWholeShape_data() {
        QTest::addColumn<VeltoriaIconState>("state");
        QTest::addColumn<QColor>("tint");
        using V = Color::Veltoria;
        // Each row pairs a state with the palette colour that VeltoriaIcon::tint must return for
        // it and that the drawn pixels must carry.
        QTest::newRow("rest") << VeltoriaIconState::rest << V::ashLight();
        QTest::newRow("hover") << VeltoriaIconState::hover << V::warmWhite();
        QTest::newRow("active") << VeltoriaIconState::active << V::signal();
        QTest::newRow("unavailable") << VeltoriaIconState::unavailable << V::unavailable();
    }

    void eachStateTintsTheWholeShape() {
        QFETCH(VeltoriaIconState, state);
        QFETCH(QColor, tint);
        QCOMPARE(VeltoriaIcon::tint(state), tint);
        const QImage image = VeltoriaIcon::pixmap(QStringLiteral("wireless"), state, 24).toImage();
        QCOMPARE(image.size(), QSize(24, 24));
        // Only the shape's coverage survives: every fully covered pixel has the tint.
        int covered = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only fully covered pixels are checked, with zero tolerance; partly covered edge
                // pixels mix with transparency and are skipped.
                if (pixel.alpha() == 255) {
                    ++covered;
                    QVERIFY(test::colorNear(pixel, tint, 0));
                }
            }
        }
        // At least one covered pixel proves the shape was drawn at all, and the transparent corner
        // proves the background was not filled.
        QVERIFY(covered > 0);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    void unknownNamesGiveNothingRatherThanAFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "no.such.symbol";
        QTest::newRow("empty") << "";
        // A path, a resource path or a file extension must not be resolved as a file; only bare
        // known names are images.
        QTest::newRow("relative path") << "../icons/house";
        QTest::newRow("resource path") << ":/icons/house.svg";
        QTest::newRow("with extension") << "house.svg";
    }

    void unknownNamesGiveNothingRatherThanAFile() {
        QFETCH(QString, name);
        QVERIFY(IconLibrary::resourcePath(name).isEmpty());
        QVERIFY(IconLibrary::templatePixmap(name, Color::Veltoria::signal(), 24).isNull());
        QVERIFY(IconLibrary::templateIcon(name, Color::Veltoria::signal()).isNull());
        VeltoriaIcon icon(name, VeltoriaIconState::active, 24);
        // The widget rendered over a transparent background must leave every pixel untouched.
        QVERIFY(isTransparent(test::renderWidget(icon, Qt::transparent)));
    }

    void everyImageTheViewsNameIsThere() {
        for (const char* name : kDesignImages) {
            const QString path = IconLibrary::resourcePath(QString::fromLatin1(name));
            QVERIFY2(!path.isEmpty(), name);
            // A path is not enough: the SVG must parse, and its white template pixmap must draw at
            // least one visible pixel.
            QVERIFY2(QSvgRenderer(path).isValid(), name);
            const QImage image =
                IconLibrary::templatePixmap(QString::fromLatin1(name), Qt::white, 24).toImage();
            QVERIFY2(!isTransparent(image), name);
        }
    }

    void iconTakesTheTintOfItsModeAndState() {
        using V = Color::Veltoria;
        const QIcon icon =
            IconLibrary::templateIcon(QStringLiteral("house"), V::ashLight(), V::signal());
        const auto tintOf = [&](QIcon::Mode mode, QIcon::State state) {
            return test::mostOpaquePixel(icon.pixmap(QSize(24, 24), mode, state).toImage());
        };
        QVERIFY(test::colorNear(tintOf(QIcon::Normal, QIcon::Off), V::ashLight(), 0));
        QVERIFY(test::colorNear(tintOf(QIcon::Normal, QIcon::On), V::signal(), 0));
        // The disabled mode uses the unavailable colour, neither of the two tints given to
        // templateIcon.
        QVERIFY(test::colorNear(tintOf(QIcon::Disabled, QIcon::Off), V::unavailable(), 0));
        // An icon drawn bigger is drawn afresh at that size, not scaled up.
        QCOMPARE(icon.pixmap(QSize(64, 64)).size(), QSize(64, 64));
    }

    void markIsTheSignalRoseInItsSquare() {
        VeltoriaMark mark(56);
        // The size given to the constructor becomes a square size hint: 56 gives 56 by 56.
        QCOMPARE(mark.sizeHint(), QSize(56, 56));
        const QImage image = test::renderWidget(mark, Qt::transparent);
        QVERIFY(test::colorNear(test::mostOpaquePixel(image), Color::Veltoria::signal(), 0));
    }

    void wideImagesAreFittedAndCentred() {
        // The lockup is four times wider than tall: in a square it fills the width only.
        const QImage image =
            IconLibrary::pixmap(QStringLiteral("lockup-primary"), QSize(200, 200)).toImage();
        QCOMPARE(image.size(), QSize(200, 200));
        // A 4:1 image fitted into 200 by 200 is 200 wide and 50 tall, spanning rows 75 to 125, so
        // rows 0 to 70 and 130 to 200 must be empty and the band between must not.
        QVERIFY(isTransparent(image.copy(0, 0, 200, 70)));
        QVERIFY(isTransparent(image.copy(0, 130, 200, 70)));
        QVERIFY(!isTransparent(image.copy(0, 70, 200, 60)));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::VeltoriaIconTest)
#include "veltoria_icon_test.moc"
