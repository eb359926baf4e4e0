// A plugin that the program test has the real program load through Qt's own plugin path, with
// QT_QPA_GENERIC_PLUGINS=veltoriachangethensignal:<signal number>. Once the window shows the
// Sensors tab, it clicks the tab's "Charts" view as a user would, a choice the program keeps in
// its settings, and in the same turn of the event loop sends the program the signal: the
// setting's delayed sync cannot have run before it, so only the quit can bring it to the file.

#include <QAbstractButton>
#include <QApplication>
#include <QGenericPlugin>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace veltoria::test {

/// Clicks the Sensors tab's "Charts" view once it is on screen, then signals this process.
class ChangeThenSignal final : public QObject {
public:
    explicit ChangeThenSignal(int signalNumber) : signal_(signalNumber) {
        connect(&poll_, &QTimer::timeout, this, &ChangeThenSignal::clickWhenShown);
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
        ::kill(::getpid(), signal_);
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

    int signal_;
    QTimer poll_;
};

/// Makes the clicker; Qt calls it while the application object is made.
class ChangeThenSignalPlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "change_then_signal.json")

public:
    QObject* create(const QString& /*key*/, const QString& argument) override {
        return new ChangeThenSignal(argument.toInt());
    }
};

} // namespace veltoria::test

#include "change_then_signal.moc"
