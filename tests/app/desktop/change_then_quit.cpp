// A plugin that the program test has the real program load through Qt's own plugin path, with
// QT_QPA_GENERIC_PLUGINS=veltoriachangethenquit:<how>, <how> being a signal number or "ctrl+q".
// Once the window shows the Sensors tab, it clicks the tab's "Charts" view as a user would, a
// choice the program keeps in its settings, and in the same turn of the event loop sends the
// program the signal or presses Ctrl+Q in the window: the setting's delayed sync cannot have
// run before it, so only the quit can bring it to the file.

#include <QAbstractButton>
#include <QApplication>
#include <QGenericPlugin>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <unistd.h>
#include <utility>

namespace veltoria::test {

/// Clicks the Sensors tab's "Charts" view once it is on screen, then signals this process or
/// presses Ctrl+Q in its window.
class ChangeThenQuit final : public QObject {
public:
    explicit ChangeThenQuit(QString how) : how_(std::move(how)) {
        connect(&poll_, &QTimer::timeout, this, &ChangeThenQuit::clickWhenShown);
        poll_.start(20);
    }

private:
    void clickWhenShown() {
        QAbstractButton* charts = chartsView();
        if (charts == nullptr || !charts->isVisible()) {
            return;
        }
        poll_.stop();
        QTest::mouseClick(charts, Qt::LeftButton);
        if (how_ == QStringLiteral("ctrl+q")) {
            QTest::keyClick(charts->window()->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        } else {
            ::kill(::getpid(), how_.toInt());
        }
    }

    static QAbstractButton* chartsView() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            for (QWidget* picker : window->findChildren<QWidget*>(QStringLiteral("pagePicker"))) {
                for (QAbstractButton* segment : picker->findChildren<QAbstractButton*>()) {
                    if (segment->text() == QStringLiteral("Charts")) {
                        return segment;
                    }
                }
            }
        }
        return nullptr;
    }

    QString how_;
    QTimer poll_;
};

/// Makes the clicker; Qt calls it while the application object is made.
class ChangeThenQuitPlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "change_then_quit.json")

public:
    QObject* create(const QString& /*key*/, const QString& argument) override {
        return new ChangeThenQuit(argument);
    }
};

} // namespace veltoria::test

#include "change_then_quit.moc"
