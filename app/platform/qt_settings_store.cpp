#include "app/platform/qt_settings_store.h"

#include <QByteArray>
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

} // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QStringLiteral("Velto"), QStringLiteral("Veltoria"))) {
}

QtSettingsStore::QtSettingsStore(std::unique_ptr<QSettings> settings)
    : settings_(std::move(settings)) {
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

// Written through at once rather than at QSettings' next idle moment, so that a file that
// cannot be written is known while the user is still at the change that failed.
void QtSettingsStore::store(const std::string& key, const QVariant& value) {
    settings_->setValue(qKey(key), value);
    settings_->sync();
    wrote(settings_->status() == QSettings::NoError ? std::nullopt
                                                    : std::optional(failureText(*settings_)));
}

} // namespace veltoria
