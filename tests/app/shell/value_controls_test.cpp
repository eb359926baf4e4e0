#include "app/look/focus_ring.h"
#include "app/look/stepper.h"
#include "app/look/wheel_guard.h"
#include "app/sound/presets_view.h"
#include "tests/app/support/screenshot_tour.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <map>
#include <set>

namespace veltoria {

using State = ConnectionCard::State;
using test::Tour;

namespace {

// The kind of value control `widget` is, when it is one that a wheel could change; empty for
// anything else.
QString valueControlKind(QWidget* widget) {
    if (qobject_cast<QComboBox*>(widget)) {
        return QStringLiteral("combo box");
    }
    if (qobject_cast<QAbstractSlider*>(widget) && !qobject_cast<QScrollBar*>(widget)) {
        return QStringLiteral("slider");
    }
    if (qobject_cast<QAbstractSpinBox*>(widget)) {
        return QStringLiteral("spin box");
    }
    if (qobject_cast<Stepper*>(widget)) {
        return QStringLiteral("stepper");
    }
    return {};
}

// Each screen of the window, reached from a connected one.
struct Screen {
    const char* name;
    void (*reach)(Tour&);
};

const Screen screens[] = {
    {"home", [](Tour& t) { t.rig->model->setTab(AppTab::home); }},
    {"presets", [](Tour& t) { t.rig->model->setTab(AppTab::presets); }},
    {"instrument",
     [](Tour& t) {
         t.rig->model->setTab(AppTab::presets);
         t.rig->model->appInstrument().setShowInstrument(true);
     }},
    {"sensors", [](Tour& t) { t.rig->model->setTab(AppTab::sensors); }},
    {"settings", [](Tour& t) { t.rig->model->setTab(AppTab::settings); }},
    {"sound editor", [](Tour& t) { t.rig->model->setSettingsPath({SettingsPage::mapping}); }},
    {"connection", [](Tour& t) { t.rig->model->setSettingsPath({SettingsPage::connection}); }},
    {"monitor", [](Tour& t) { t.rig->model->setSettingsPath({SettingsPage::monitor}); }},
    {"device", [](Tour& t) { t.rig->model->setSettingsPath({SettingsPage::device}); }},
    {"firmware", [](Tour& t) { t.rig->model->setSettingsPath({SettingsPage::firmware}); }},
    {"about", [](Tour& t) { t.rig->model->setSettingsPath({SettingsPage::about}); }},
};

// Three notches down with the pointer over `control`, as a wheel sends them.
void scrollDown(QWidget* control) {
    const QPointF at = QRectF(control->rect()).center();
    QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -3 * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(control, &wheel);
}

QAbstractScrollArea* pageOf(QWidget* control) {
    for (QWidget* above = control->parentWidget(); above; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
            return area;
        }
    }
    return nullptr;
}

// Calls `check(widget, kind, where)` with every value control of every screen of the window,
// and returns the kinds seen.
template <class Check> std::set<QString> visitValueControls(Check check) {
    Tour t;
    t.settings({});
    std::set<QString> kindsSeen;
    for (const Screen& screen : screens) {
        screen.reach(t);
        t.rig->step();
        for (QWidget* widget : t.window->findChildren<QWidget*>()) {
            const QString kind = valueControlKind(widget);
            if (kind.isEmpty()) {
                continue;
            }
            kindsSeen.insert(kind);
            check(widget, kind,
                  QStringLiteral("%1: %2 \"%3\"")
                      .arg(QLatin1String(screen.name), kind, widget->accessibleName()));
        }
    }
    return kindsSeen;
}

// Sends `notches` of the wheel (up when positive) to whatever of `window` is under `at`, as the
// window hands them on.
void wheelAt(QWidget* window, QPoint at, int notches) {
    QWidget* target = window->childAt(at);
    QVERIFY(target != nullptr);
    const QPointF local = target->mapFrom(window, QPointF(at));
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, notches * 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

template <class T> T* named(QWidget* root, const QString& name) {
    for (T* control : root->findChildren<T*>()) {
        if (control->accessibleName() == name && control->isVisible()) {
            return control;
        }
    }
    return nullptr;
}

} // namespace

class ValueControlsTest : public QObject {
    Q_OBJECT

private slots:
    void everyValueControlOfTheWindowTakesTheWheelOnlyWithFocus() {
        QStringList unguarded;
        const std::set<QString> kindsSeen =
            visitValueControls([&](QWidget* widget, const QString&, const QString& where) {
                if (!WheelGuard::guards(widget)) {
                    unguarded << where;
                }
            });
        QCOMPARE(unguarded, QStringList());
        // The walk saw every kind the window has.
        QCOMPARE(kindsSeen, (std::set<QString>{"combo box", "slider", "stepper"}));
    }

    // Combo boxes showed the style's faint accent border for the focus instead of the ring.
    void everyComboBoxOfTheWindowHasTheFocusRing() {
        QStringList without;
        visitValueControls([&](QWidget* widget, const QString& kind, const QString& where) {
            if (kind == QStringLiteral("combo box") && !FocusRing::installed(widget)) {
                without << where;
            }
        });
        QCOMPARE(without, QStringList());
    }

    // The wheel over the tab bar, and over the empty strip right of its tabs, switched tabs when
    // a scroll to the top of a page went on a notch too far.
    void theWheelOverTheTabBarLeavesTheTab_data() {
        QTest::addColumn<bool>("overATab"); // else the strip beside the tabs
        QTest::newRow("a tab") << true;
        QTest::newRow("the empty strip") << false;
    }
    void theWheelOverTheTabBarLeavesTheTab() {
        QFETCH(bool, overATab);
        Tour t;
        t.open(State::connected);
        t.rig->model->setTab(AppTab::presets);
        t.rig->step();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        QTabBar* bar = t.window->tabs()->tabBar();
        const QRect last = bar->tabRect(bar->count() - 1);
        const QPoint over = overATab ? bar->tabRect(int(AppTab::sensors)).center()
                                     : QPoint(last.right() + 60, last.center().y());
        const QPoint at = bar->mapTo(t.window.get(), over);
        QVERIFY(t.window->rect().contains(at));
        for (const int notches : {-3, 3, -1, 1}) {
            wheelAt(t.window.get(), at, notches);
            t.rig->step();
            QCOMPARE(t.rig->model->tab(), AppTab::presets);
            QCOMPARE(t.window->tabs()->currentIndex(), int(AppTab::presets));
        }
    }

    // Three notches over "MIDI channel" moved it from 1 to 4, and over "Ding from" from 60° to
    // 20°, both saved or sent at once.
    void scrollingPastTheReportedControlsMovesThePageOnly() {
        Tour t;
        t.settings({SettingsPage::mapping});
        t.rig->step();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        QComboBox* channel = named<QComboBox>(t.window.get(), QStringLiteral("MIDI channel"));
        QVERIFY(channel);
        const DeviceConfig draft = t.rig->model->sound().draft();
        scrollDown(channel);
        t.rig->step();
        QCOMPARE(t.rig->model->sound().draft(), draft);
        QVERIFY(pageOf(channel)->verticalScrollBar()->value() > 0);

        t.rig->model->setTab(AppTab::presets);
        t.rig->model->appInstrument().setShowInstrument(true);
        t.rig->step();
        QSlider* ding = named<QSlider>(t.window.get(), QStringLiteral("Ding from"));
        QVERIFY(ding);
        const InstrumentPrefs prefs = t.rig->model->appInstrument().instrumentPrefs();
        scrollDown(ding);
        t.rig->step();
        QCOMPARE(t.rig->model->appInstrument().instrumentPrefs(), prefs);
        QVERIFY(pageOf(ding)->verticalScrollBar()->value() > 0);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::ValueControlsTest)
#include "value_controls_test.moc"
