#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace veltoria {

/// The whole content of a file among the application's compiled-in resources (":/…"); nothing
/// when it is absent or can't be read. Any thread.
std::optional<std::vector<std::uint8_t>> readResource(const QString& path);

} // namespace veltoria
