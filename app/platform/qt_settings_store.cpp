#include "app/platform/qt_settings_store.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QVariant>

namespace veltoria {
namespace {

QString qKey(const std::string& key) {
    return QString::fromStdString(key);
}

// Why the settings file could not be written, in the words the user reads.
std::string failureText(const QSettings& settings) {
    const std::string file = settings.fileName().toStdString();
    const char* reason = settings.status() == QSettings::FormatError
                             ? "it is not a settings file Veltoria can read"
                             : "it or its folder cannot be written";
    return "Your settings could not be saved to \"" + file + "\": " + reason +
           ". Changes made now last only until Veltoria quits.";
}

// Swallows the update that QSettings posts to itself after a change, on which it would write
// the whole file at the event loop's next turn: during a drag, at every step.
class HeldUpdates final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::UpdateRequest || QObject::eventFilter(watched, event);
    }
};

} // namespace

QtSettingsStore::QtSettingsStore(Scheduler& scheduler)
    : QtSettingsStore(
          std::make_unique<QSettings>(QStringLiteral("Velto"), QStringLiteral("Veltoria")),
          scheduler) {
}

QtSettingsStore::QtSettingsStore(std::unique_ptr<QSettings> settings, Scheduler& scheduler)
    : settings_(std::move(settings)), scheduler_(scheduler),
      heldUpdates_(std::make_unique<HeldUpdates>()) {
    settings_->installEventFilter(heldUpdates_.get());
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QObject::connect(application, &QCoreApplication::aboutToQuit, heldUpdates_.get(),
                         [this] { sync(); });
    }
}

QtSettingsStore::~QtSettingsStore() {
    sync();
}

std::optional<bool> QtSettingsStore::boolValue(const std::string& key) const {
    const QVariant value = settings_->value(qKey(key));
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true")) {
            return true;
        }
        if (text == QLatin1String("false")) {
            return false;
        }
    }
    return std::nullopt;
}

std::optional<std::string> QtSettingsStore::stringValue(const std::string& key) const {
    const QVariant value = settings_->value(qKey(key));
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

std::optional<std::vector<std::uint8_t>> QtSettingsStore::dataValue(const std::string& key) const {
    const QVariant value = settings_->value(qKey(key));
    if (value.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    const QByteArray bytes = value.toByteArray();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void QtSettingsStore::setBool(const std::string& key, bool value) {
    store(key, value);
}

void QtSettingsStore::setString(const std::string& key, const std::string& value) {
    store(key, QString::fromStdString(value));
}

void QtSettingsStore::setData(const std::string& key, const std::vector<std::uint8_t>& value) {
    store(key, QByteArray(reinterpret_cast<const char*>(value.data()),
                          static_cast<qsizetype>(value.size())));
}

void QtSettingsStore::store(const std::string& key, const QVariant& value) {
    settings_->setValue(qKey(key), value);
    waiting_ = true;
    if (posted_) {
        return; // the posted sync takes this one along
    }
    posted_ = true;
    scheduler_.post(syncDelay, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) {
            posted_ = false;
            sync();
        }
    });
}

// Each sync reports, so that a file that cannot be written is known a moment after the change
// that failed, while the user is still at it.
void QtSettingsStore::sync() {
    if (!waiting_) {
        return;
    }
    waiting_ = false;
    settings_->sync();
    wrote(settings_->status() == QSettings::NoError ? std::nullopt
                                                    : std::optional(failureText(*settings_)));
}

} // namespace veltoria
