/*
 * Checks CapsuleButton's colours, pressed look, hit area and natural size. Each row builds a 120
 * by 32 button, sets the enabled state of the button or of its container, then compares colors()
 * with the expected palette colours. It also compares those colours with pixels sampled from a
 * rendering over black. The primary and secondary kinds are also checked through the PrimaryButton
 * and SecondaryButton types, including an icon and the destructive label.
 */
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "tests/support/widget_pixels.h"

#include <QIcon>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace veltoria {

namespace {

// The fixed 120 by 32 size gives every pixel sample and click point below a known position on the
// capsule.
std::unique_ptr<CapsuleButton> makeButton(CapsuleButton::Kind kind, QWidget* parent = nullptr) {
    auto button = std::make_unique<CapsuleButton>(kind, QStringLiteral("Connect"), parent);
    button->setFixedSize(120, 32);
    return button;
}

// Inside the capsule's left end, clear of the centred label.
QColor fillSample(const QImage& image) {
    return image.pixelColor(8, image.height() / 2);
}

} // namespace

class CapsuleButtonTest : public QObject {
    Q_OBJECT

private slots:
    // An invalid QColor in the outline column means the kind draws no outline, so the outline
    // pixel check is skipped.
    void coloursFollowTheEnabledStateOfTheTree_data() {
        QTest::addColumn<CapsuleButton::Kind>("kind");
        QTest::addColumn<bool>("disableButton");
        QTest::addColumn<bool>("disableContainer");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("outline");
        using V = Color::Veltoria;
        const auto primary = CapsuleButton::Kind::primary;
        const auto secondary = CapsuleButton::Kind::secondary;
        QTest::newRow("primary enabled")
            << primary << false << false << V::black() << V::signal() << QColor();
        QTest::newRow("primary disabled")
            << primary << true << false << V::ash() << V::unavailable() << QColor();
        // Disabling only the container must give the same look as disabling the button, because
        // the colours follow the enabled state of the whole widget tree.
        QTest::newRow("primary in a disabled container")
            << primary << false << true << V::ash() << V::unavailable() << QColor();
        QTest::newRow("secondary enabled")
            << secondary << false << false << V::warmWhite() << V::graphite() << V::unavailable();
        // A disabled secondary button changes only its label colour; its graphite fill and outline
        // stay.
        QTest::newRow("secondary disabled keeps its capsule")
            << secondary << true << false << V::ash() << V::graphite() << V::unavailable();
    }

    void coloursFollowTheEnabledStateOfTheTree() {
        QFETCH(CapsuleButton::Kind, kind);
        QFETCH(bool, disableButton);
        QFETCH(bool, disableContainer);
        QFETCH(QColor, label);
        QFETCH(QColor, fill);
        QFETCH(QColor, outline);
        QWidget container;
        auto button = makeButton(kind, &container);
        button->setEnabled(!disableButton);
        container.setEnabled(!disableContainer);

        const CapsuleColors colors = button->colors();
        QCOMPARE(colors.label, label);
        QCOMPARE(colors.fill, fill);
        QCOMPARE(colors.outline, outline);
        const QImage image = test::renderWidget(*button, Qt::black);
        QVERIFY(test::colorNear(fillSample(image), fill));
        // Pixel (60, 0) is the middle of the top edge, where an outline would be drawn.
        if (outline.isValid()) {
            QVERIFY(test::colorNear(image.pixelColor(60, 0), outline));
        }

        // Enabling again restores the enabled look at once.
        button->setEnabled(true);
        container.setEnabled(true);
        const QColor enabledFill = kind == CapsuleButton::Kind::primary
                                       ? Color::Veltoria::signal()
                                       : Color::Veltoria::graphite();
        QVERIFY(test::colorNear(fillSample(test::renderWidget(*button, Qt::black)), enabledFill));
    }

    void heldButtonDimsToEightyPercent_data() {
        QTest::addColumn<CapsuleButton::Kind>("kind");
        QTest::newRow("primary") << CapsuleButton::Kind::primary;
        QTest::newRow("secondary") << CapsuleButton::Kind::secondary;
    }

    void heldButtonDimsToEightyPercent() {
        QFETCH(CapsuleButton::Kind, kind);
        auto button = makeButton(kind);
        const QColor fill = button->colors().fill;
        // While held down, the fill must match test::blend of the unheld fill with black at 0.8,
        // for both kinds.
        button->setDown(true);
        QVERIFY(test::colorNear(fillSample(test::renderWidget(*button, Qt::black)),
                                test::blend(fill, Qt::black, 0.8)));
        button->setDown(false);
        QVERIFY(test::colorNear(fillSample(test::renderWidget(*button, Qt::black)), fill));
    }

    void onlyTheCapsuleTakesThePress() {
        auto button = makeButton(CapsuleButton::Kind::primary);
        button->show();
        QVERIFY(QTest::qWaitForWindowExposed(button.get()));
        QSignalSpy clicked(button.get(), &QAbstractButton::clicked);
        // These points lie in the corners of the 120 by 32 rectangle, outside the rounded ends, so
        // a click there must not count.
        for (const QPoint corner : {QPoint(1, 1), QPoint(118, 30), QPoint(2, 29)}) {
            QTest::mouseClick(button.get(), Qt::LeftButton, {}, corner);
        }
        QCOMPARE(clicked.count(), 0);
        QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(60, 16));
        // Point (4, 16) is near the left end but at mid-height, inside the rounded end, so it
        // counts like the centre click and brings the total to two.
        QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(4, 16));
        QCOMPARE(clicked.count(), 2);
    }

    void naturalSizeIsTheLabelPlusThePadding() {
        PrimaryButton primary(QStringLiteral("Connect"));
        SecondaryButton secondary(QStringLiteral("Connect"));
        const QFontMetrics bold(Typography::semibold(TextStyle::body));
        const QFontMetrics plain(secondary.font());
        // The primary size uses the semibold body font, with 32 points of width and 14 of height
        // added. The secondary size uses the button's own font, with 28 and 12 added.
        QCOMPARE(primary.sizeHint(),
                 QSize(bold.horizontalAdvance(QStringLiteral("Connect")) + 32, bold.height() + 14));
        QCOMPARE(
            secondary.sizeHint(),
            QSize(plain.horizontalAdvance(QStringLiteral("Connect")) + 28, plain.height() + 12));

        // An icon stands before the label and keeps the same padding.
        SecondaryButton withIcon(QStringLiteral("Connect"));
        QPixmap square(8, 8);
        square.fill(Qt::white);
        withIcon.setIcon(QIcon(square));
        withIcon.setIconSize(QSize(20, 20));
        // The icon size, not the 8 by 8 pixmap, sets the added width: 20 plus iconGap. The height
        // is the taller of the text and the 20-point icon, plus the same 12.
        QCOMPARE(withIcon.sizeHint(),
                 QSize(secondary.sizeHint().width() + 20 + CapsuleButton::iconGap,
                       std::max(plain.height(), 20) + 12));
    }

    // Only the label turns red for a destructive action; the fill stays graphite, and disabling
    // the button brings back the ash label.
    void aDestructiveActionIsRedOnlyWhileEnabled() {
        SecondaryButton restore(QStringLiteral("Restore firmware defaults"));
        restore.setDestructive(true);
        QCOMPARE(restore.colors().label, Color::red());
        QCOMPARE(restore.colors().fill, Color::Veltoria::graphite());
        restore.setEnabled(false);
        QCOMPARE(restore.colors().label, Color::Veltoria::ash());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::CapsuleButtonTest)
#include "capsule_button_test.moc"
