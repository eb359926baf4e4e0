#include "app/look/elided_label.h"
#include "app/look/link_button.h"
#include "app/look/navigation_bar.h"

#include <QKeySequence>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

Q_DECLARE_METATYPE(QList<QKeySequence>)

namespace veltoria {

namespace {

const QList<QKeySequence> everywhere{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Backspace),
                                     QKeySequence(Qt::ALT | Qt::Key_Left),
                                     QKeySequence(Qt::Key_Back)};

const QString ellipsis(QChar(0x2026));
const QString oneLongWord = QStringLiteral("Windchime").repeated(34);
const QString longWithSpaces =
    QStringLiteral("Slow evening strings over the warm drone of a distant harmony");

// A bar in a window `width` wide showing `title`, with a back button named `back`.
struct Bar {
    QWidget window;
    NavigationBar* bar = new NavigationBar;

    Bar(const QString& title, const QString& back, int width) {
        (new QVBoxLayout(&window))->addWidget(bar);
        bar->setPage(title, back);
        window.resize(width, 80);
        window.show();
    }
    LinkButton* backButton() const { return static_cast<LinkButton*>(bar->backButton()); }
};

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

    // A preset's name as the title (the sound editor's) or as the back button's (the
    // instrument's over the editor) held the window as wide as the name.
    void aLongTitleOrBackNameIsShortenedAndLeavesTheLeastWidthAlone_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("back");
        QTest::newRow("title, one long word") << oneLongWord << QStringLiteral("Presets");
        QTest::newRow("title with spaces") << longWithSpaces << QStringLiteral("Presets");
        QTest::newRow("back, one long word") << QStringLiteral("Instrument") << oneLongWord;
        QTest::newRow("back with spaces") << QStringLiteral("Instrument") << longWithSpaces;
    }
    void aLongTitleOrBackNameIsShortenedAndLeavesTheLeastWidthAlone() {
        QFETCH(QString, title);
        QFETCH(QString, back);
        Bar reference(QStringLiteral("Warm pad"), QStringLiteral("Presets"), 500);
        Bar shown(title, back, 500);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QCOMPARE(shown.bar->minimumSizeHint().width(), reference.bar->minimumSizeHint().width());
        QVERIFY(shown.bar->geometry().right() < shown.window.width());

        // What is too long ends in an ellipsis, whole in its tip; a short name stays whole.
        ElidedLabel* label = shown.bar->titleLabel();
        for (const auto& [text, whole, tip] :
             {std::tuple(title, label->shownText(), label->tip()),
              std::tuple(back, shown.backButton()->shownText(), shown.backButton()->tip())}) {
            const bool isLong = text.size() > 20;
            QCOMPARE(whole.endsWith(ellipsis), isLong);
            QCOMPARE(tip, isLong ? text : QString());
        }
        QVERIFY(shown.backButton()->width() <= shown.bar->width() / 3);
        // The title stays where a short one stands, clear of the back button.
        const QRect place = label->geometry();
        QVERIFY(qAbs(place.center().x() - reference.bar->titleLabel()->geometry().center().x()) <=
                1);
        QVERIFY(place.left() > shown.backButton()->geometry().right());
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
