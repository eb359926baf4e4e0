#pragma once

#include "kit/base/json_fields.h"

#include <nlohmann/json.hpp>

namespace veltoria {

/// The JSON value type of the instrument's stored forms; objects keep their keys in the order
/// they were written.
using Json = nlohmann::ordered_json;

} // namespace veltoria
