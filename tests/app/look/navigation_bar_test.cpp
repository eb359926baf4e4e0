#include "app/look/navigation_bar.h"

#include <QKeySequence>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(QList<QKeySequence>)

namespace veltoria {

namespace {

const QList<QKeySequence> everywhere{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Backspace),
                                     QKeySequence(Qt::ALT | Qt::Key_Left),
                                     QKeySequence(Qt::Key_Back)};

} // namespace

class NavigationBarTest : public QObject {
    Q_OBJECT

private slots:
    // Under X without a desktop's theme, the toolkit lists only Alt+Left for going back, and
    // the keyboard's Back key did nothing.
    void theBackKeysAreTheSameWhateverTheDesktopLists_data() {
        QTest::addColumn<QList<QKeySequence>>("desktop");
        QTest::newRow("none") << QList<QKeySequence>{};
        QTest::newRow("X without a desktop theme")
            << QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_Left)};
        QTest::newRow("a theme with keys of its own") << QList<QKeySequence>{
            QKeySequence(Qt::Key_Back), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft),
            QKeySequence(Qt::ALT | Qt::Key_Left)};
        QTest::newRow("this platform's") << QKeySequence::keyBindings(QKeySequence::Back);
    }
    void theBackKeysAreTheSameWhateverTheDesktopLists() {
        QFETCH(QList<QKeySequence>, desktop);
        const QList<QKeySequence> keys = NavigationBar::backKeys(desktop);
        QCOMPARE(keys.mid(0, everywhere.size()), everywhere);
        // The desktop's own once each: a key bound twice would be ambiguous and do nothing.
        for (const QKeySequence& key : desktop + everywhere) {
            QCOMPARE(keys.count(key), 1);
        }
    }

    void eachBackKeyAndTheMouseBackButtonGoBackAwayFromTheRoot() {
        QWidget window;
        auto* bar = new NavigationBar;
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(&window);
        column->addWidget(bar);
        column->addWidget(page, 1);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy back(bar, &NavigationBar::backRequested);

        // At the root, nothing to go back to.
        bar->setPage(QStringLiteral("Settings"), std::nullopt);
        QTest::keyClick(window.windowHandle(), Qt::Key_Back);
        QTest::mouseClick(page, Qt::BackButton);
        QCOMPARE(back.count(), 0);

        bar->setPage(QStringLiteral("Connection"), QStringLiteral("Settings"));
        for (const QKeySequence& key : NavigationBar::backKeys({})) {
            const QKeyCombination combination = key[0];
            QTest::keyClick(window.windowHandle(), combination.key(),
                            combination.keyboardModifiers());
        }
        QCOMPARE(back.count(), NavigationBar::backKeys({}).size());
        QTest::mouseClick(page, Qt::BackButton);
        QCOMPARE(back.count(), NavigationBar::backKeys({}).size() + 1);
        // Other buttons are the page's.
        QTest::mouseClick(page, Qt::LeftButton);
        QTest::mouseClick(page, Qt::ForwardButton);
        QCOMPARE(back.count(), NavigationBar::backKeys({}).size() + 1);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::NavigationBarTest)
#include "navigation_bar_test.moc"
