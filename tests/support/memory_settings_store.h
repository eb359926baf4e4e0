#pragma once

#include "kit/platform/settings_store.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace veltoria::test {

/// Settings kept in memory, with a way to store a value of the wrong kind under a key and to
/// make writes fail as a settings file that cannot be written does.
class MemorySettingsStore final : public SettingsStore {
public:
    using Value = std::variant<bool, std::string, std::vector<std::uint8_t>, int>;

    std::optional<bool> boolValue(const std::string& key) const override { return get<bool>(key); }
    std::optional<std::string> stringValue(const std::string& key) const override {
        return get<std::string>(key);
    }
    std::optional<std::vector<std::uint8_t>> dataValue(const std::string& key) const override {
        return get<std::vector<std::uint8_t>>(key);
    }
    void setBool(const std::string& key, bool value) override { set(key, value); }
    void setString(const std::string& key, const std::string& value) override { set(key, value); }
    void setData(const std::string& key, const std::vector<std::uint8_t>& value) override {
        set(key, value);
    }

    std::map<std::string, Value> values;
    /// While set, every write keeps its value in memory but reports this reason.
    std::optional<std::string> writeFailure;

private:
    void set(const std::string& key, Value value) {
        values[key] = std::move(value);
        wrote(writeFailure);
    }

    template <class T> std::optional<T> get(const std::string& key) const {
        const auto found = values.find(key);
        if (found == values.end() || !std::holds_alternative<T>(found->second)) {
            return std::nullopt;
        }
        return std::get<T>(found->second);
    }
};

} // namespace veltoria::test
