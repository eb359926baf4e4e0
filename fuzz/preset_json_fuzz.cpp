// Presets in JSON: the decoder of preset files, the JSON editor's decoder and the store loader
// (the saved presets and the edits of the built-in sounds share it).
//
// Whatever decodes holds only values the instrument accepts, and its written text decodes again
// to the same preset. The editor's decoder takes exactly what the file decoder takes, gives the
// same preset and refuses with the same reason in its own words. A preset object written from
// chosen values (a whole number written as 3.0 counting as 3) decodes to exactly those values,
// or fails naming one of the bad entries. A store file loads as the list of its elements, each
// decoded alone, or as nothing when one is bad; then the first write keeps the file's bytes
// under another name. A rewritten store loads back equal.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_input.h"
#include "kit/base/format.h"
#include "kit/base/unicode.h"
#include "kit/sound/preset.h"
#include "kit/sound/preset_store.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace veltoria::fuzz {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

fs::path& root() {
    static fs::path path;
    return path;
}

bool isUtf8(std::string_view text) {
    return repairedUtf8({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) == text;
}

/// A preset that decoded: every value one the instrument takes; its text decodes to it again,
/// through the file decoder and the editor alike.
void checkDecoded(const Preset& preset) {
    for (VeltoParam p : VeltoParams::allCases) {
        FUZZ_CHECK(accepts(p, preset.config[p]));
    }
    const Result<std::string> text = preset.jsonData();
    FUZZ_CHECK(text.ok() == isUtf8(preset.name));
    if (!text) {
        FUZZ_CHECK(text.error() == "A preset name is not valid UTF-8 text.");
        return;
    }
    const Result<Preset> again = Preset::decode(*text);
    FUZZ_CHECK(again && *again == preset);
    const Result<Preset> edited = Preset::fromEditedText(*text);
    FUZZ_CHECK(edited && *edited == preset);
}

/// The editor's refusal for a text the file decoder refused with `file`: the same preset error,
/// or the same reason after "Not valid JSON: ", with the same place where the JSON breaks.
bool sameRefusal(const std::string& file, const std::string& editor) {
    constexpr std::string_view broken = "This is not valid JSON (";
    if (file.starts_with(broken) && file.ends_with(").")) {
        const std::string_view place =
            std::string_view(file).substr(broken.size(), file.size() - broken.size() - 2);
        return editor ==
               "Not valid JSON: the text breaks off or is malformed at " + std::string(place) + ".";
    }
    if (file == "This is not valid JSON.") {
        return editor == "Not valid JSON: the text is malformed.";
    }
    return editor == file || editor == "Not valid JSON: " + file;
}

/// Any text, through both decoders.
void checkText(std::string_view text) {
    const Result<Preset> file = Preset::decode(text);
    const Result<Preset> editor = Preset::fromEditedText(text);
    FUZZ_CHECK(file.ok() == editor.ok());
    if (!file || !editor) {
        FUZZ_CHECK(!file.error().empty());
        FUZZ_CHECK(sameRefusal(file.error(), editor.error()));
        return;
    }
    checkDecoded(*file);
    FUZZ_CHECK(editor->name == file->name && editor->config == file->config);
    // Ids agree when the text gives one; without one every decode draws a fresh id.
    const Result<Preset> second = Preset::decode(text);
    FUZZ_CHECK(second && (second->id != file->id || editor->id == file->id));
}

std::string uuidText(FuzzInput& in) {
    static constexpr char digits[] = "0123456789abcdefABCDEF";
    std::string text;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) {
            text += '-';
        }
        text += digits[in.range(0, 21)];
    }
    return text;
}

/// One entry of "values" as written: a key (usually a parameter's) and a value of some kind.
void addEntry(FuzzInput& in, json& values) {
    const VeltoParam p = VeltoParams::allCases[static_cast<std::size_t>(in.range(0, 40))];
    std::string key(veltoria::key(p));
    switch (in.range(0, 15)) {
    case 0:
        key[0] = static_cast<char>(key[0] - 'a' + 'A'); // Channel for channel
        break;
    case 1:
        key = in.text(8);
        break;
    default:
        break;
    }
    const ParamRange r = range(p);
    switch (in.range(0, 15)) {
    case 0:
        values[key] = static_cast<std::int64_t>(in.bits(8));
        break;
    case 1:
        values[key] = in.bits(8) | 0x8000000000000000; // beyond signed 64 bits
        break;
    case 2:
        values[key] = in.flag();
        break;
    case 3:
        values[key] = r.low + 0.5;
        break;
    case 4:
        values[key] = in.flag() ? r.low - 1 : r.high + 1;
        break;
    case 5:
        values[key] = static_cast<double>(in.range(r.low - 1, r.high + 1)); // written as 3.0
        break;
    default:
        values[key] = in.range(r.low, r.high);
    }
}

/// What decoding `values` must give: the configuration, or else the texts it may fail with.
struct Expectation {
    DeviceConfig config;
    std::set<std::string> refusals;
};

Expectation expectationOf(const json& values) {
    Expectation e;
    for (const auto& [key, value] : values.items()) {
        const std::string quoted = "The value of \"" + key + "\"";
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            e.refusals.insert(quoted + " is too large.");
            continue;
        }
        // A whole number written as a real counts as that integer.
        const bool whole =
            value.is_number_integer() ||
            (value.is_number_float() && std::trunc(value.get<double>()) == value.get<double>());
        if (!whole) {
            e.refusals.insert(quoted + " must be an integer.");
            continue;
        }
        const auto number = value.get<std::int64_t>();
        const std::optional<VeltoParam> p = VeltoParams::fromKey(key);
        if (!p) {
            e.refusals.insert("Unknown parameter " + key + ".");
        } else if (number < range(*p).low || number > range(*p).high) {
            e.refusals.insert("Value " + formatInteger(number) + " for " + key +
                              " is out of range.");
        } else {
            // Directions come in pairs: an odd count is rounded up.
            const bool odd = *p == VeltoParam::strikeDirections && number % 2 != 0;
            e.config.set(*p, static_cast<int>(number) + (odd ? 1 : 0));
        }
    }
    return e;
}

/// A preset object written from the input's choices, decoded as an object and as text.
void checkWritten(FuzzInput& in) {
    json values = json::object();
    for (int n = in.range(0, 12); n > 0; --n) {
        addEntry(in, values);
    }
    const std::string id = in.flag() ? uuidText(in) : in.text(40);
    const std::string name = in.text(24);
    json object = {{"format", "velto-preset"},
                   {"version", 1},
                   {"protocol_version", in.byte()},
                   {"id", id},
                   {"name", name},
                   {"values", values}};
    const Result<Preset> preset = Preset::fromJson(object);

    const Expectation expected = expectationOf(values);
    if (!expected.refusals.empty()) {
        FUZZ_CHECK(!preset && expected.refusals.contains(preset.error()));
        return;
    }
    FUZZ_CHECK(preset && preset->name == name && preset->config == expected.config);
    if (const std::optional<Uuid> given = Uuid::parse(id)) {
        FUZZ_CHECK(preset->id == *given);
    }
    checkDecoded(*preset);
    std::string text;
    try {
        text = object.dump();
    } catch (const json::type_error&) {
        return; // a text in it is not UTF-8, so it has no JSON text
    }
    checkText(text);
}

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Whether `bytes` hold a JSON list whose every element decodes as a preset.
bool isListOfPresets(std::string_view bytes) {
    const json list = json::parse(bytes, nullptr, false);
    if (!list.is_array()) {
        return false;
    }
    for (const json& element : list) {
        if (!Preset::fromJson(element)) {
            return false;
        }
    }
    return true;
}

/// A store file holding `bytes`: loaded, rewritten, loaded again.
void checkStore(std::string_view bytes) {
    for (const fs::directory_entry& entry : fs::directory_iterator(root())) {
        fs::remove_all(entry.path());
    }
    const fs::path file = PresetStore::savedPresetsFile(root());
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));

    PresetStore store(file);
    const bool valid = isListOfPresets(bytes);
    if (valid) {
        const json list = json::parse(bytes);
        FUZZ_CHECK(store.presets().size() == list.size());
        for (std::size_t i = 0; i < store.presets().size(); ++i) {
            const Preset& loaded = store.presets()[i];
            const Result<Preset> alone = Preset::fromJson(list[i]);
            FUZZ_CHECK(loaded.name == alone->name && loaded.config == alone->config);
        }
    } else {
        FUZZ_CHECK(store.presets().empty());
    }

    const Result<void> written = store.remove(Uuid::random()); // removes nothing, rewrites
    FUZZ_CHECK(written.ok());
    const std::optional<std::string> notice = store.takeNotice();
    FUZZ_CHECK(notice.has_value() != valid);
    if (notice) {
        FUZZ_CHECK(contentOf(file.parent_path() / "presets.unreadable.json") == bytes);
    }
    const PresetStore reloaded(file);
    FUZZ_CHECK(reloaded.presets() == store.presets());
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    veltoria::fuzz::root() = veltoria::fuzz::makeRunFolder("veltoria-fuzz-presets");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria::fuzz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkText(text);
    checkStore(text);
    FuzzInput in(data, size);
    checkWritten(in);
    return 0;
}
