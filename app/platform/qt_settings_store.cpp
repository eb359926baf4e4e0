#include "app/platform/qt_settings_store.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace veltoria {
namespace {

QString qKey(const std::string& key) {
    return QString::fromStdString(key);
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
    settings_->setValue(qKey(key), value);
}

void QtSettingsStore::setString(const std::string& key, const std::string& value) {
    settings_->setValue(qKey(key), QString::fromStdString(value));
}

void QtSettingsStore::setData(const std::string& key, const std::vector<std::uint8_t>& value) {
    settings_->setValue(qKey(key), QByteArray(reinterpret_cast<const char*>(value.data()),
                                              static_cast<qsizetype>(value.size())));
}

} // namespace veltoria
