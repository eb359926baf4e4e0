/*
 * Checks veltoriaStage, veltoriaGround and setForeground. The stage gives a widget tree its text,
 * highlight and link colours and a black background. The ground keeps black behind lists, scroll
 * areas and plain pages placed under the stage. setForeground recolours text while the disabled
 * colour stays dimmed. Each check reads the palette or renders the widget over white and samples
 * pixels.
 */
#include "app/look/color.h"
#include "app/look/veltoria_stage.h"
#include "tests/support/widget_pixels.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace veltoria {

class VeltoriaStageTest : public QObject {
    Q_OBJECT

private slots:
    void stageDressesTheWholeTree() {
        QWidget root;
        root.resize(200, 100);
        veltoriaStage(&root);
        // The label is made after veltoriaStage runs, so it must still take the stage's palette
        // from its parent.
        auto* label = new QLabel(QStringLiteral("Home"), &root);
        using V = Color::Veltoria;
        QCOMPARE(label->palette().color(QPalette::WindowText), V::warmWhite());
        QCOMPARE(label->palette().color(QPalette::Highlight), V::signal());
        QCOMPARE(label->palette().color(QPalette::Link), V::signal());
        QCOMPARE(label->palette().color(QPalette::Disabled, QPalette::WindowText), V::ash());
        QImage image(root.size(), QImage::Format_ARGB32);
        // Filling white first means a black pixel read back can only come from the root painting
        // its own background.
        image.fill(Qt::white);
        root.render(&image);
        QVERIFY(test::colorNear(image.pixelColor(190, 90), V::black()));
    }

    void groundPutsBlackBehindPagesAndLists_data() {
        // Each row supplies a factory, so every run builds a fresh view; the layout reparents it
        // under root, which then owns it.
        QTest::addColumn<std::function<QWidget*()>>("make");
        QTest::newRow("list") << std::function<QWidget*()>([] { return new QListWidget; });
        QTest::newRow("scroll area") << std::function<QWidget*()>([] {
            auto* area = new QScrollArea;
            area->setWidget(new QLabel(QStringLiteral("Settings")));
            area->setWidgetResizable(true);
            return area;
        });
        QTest::newRow("plain page") << std::function<QWidget*()>([] { return new QWidget; });
    }

    void groundPutsBlackBehindPagesAndLists() {
        QFETCH(std::function<QWidget*()>, make);
        // Under the stage, lists would otherwise show the input-field graphite.
        QWidget root;
        veltoriaStage(&root);
        auto* layout = new QVBoxLayout(&root);
        // With no margins the view reaches the root's corners, so pixels (2, 2) and (190, 140)
        // both fall inside the view.
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* view = make();
        layout->addWidget(view);
        veltoriaGround(view);
        root.resize(200, 150);
        root.show();
        // The window must be exposed before rendering so that the layout has sized the view and
        // its viewport.
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QImage image(root.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        root.render(&image);
        QVERIFY(test::colorNear(image.pixelColor(190, 140), Color::Veltoria::black()));
        QVERIFY(test::colorNear(image.pixelColor(2, 2), Color::Veltoria::black()));
    }

    void foregroundColoursTextButKeepsTheDisabledDimming() {
        QLabel label(QStringLiteral("Connected"));
        veltoriaStage(&label);
        setForeground(&label, Color::Veltoria::connected());
        QCOMPARE(label.palette().color(QPalette::Active, QPalette::WindowText),
                 Color::Veltoria::connected());
        // Only the active text colour changes; the disabled colour stays ash.
        QCOMPARE(label.palette().color(QPalette::Disabled, QPalette::WindowText),
                 Color::Veltoria::ash());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::VeltoriaStageTest)
#include "veltoria_stage_test.moc"
