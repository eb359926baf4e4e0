#pragma once

#include "kit/link/telemetry_model.h"
#include "kit/link/velto_reply.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veltoria {

/// The colours the status banner takes: two platform ones and three of the palette.
enum class BannerTone { secondary, amber, red, ashLight, connected };

/// Why live sensor data is or is not arriving, in the order the banner checks it.
enum class BannerState {
    notConnected,  ///< the session is not ready
    needsFirmware, ///< no hello, or firmware without the sensor stream
    refused,       ///< the instrument did not answer a stream request
    paused,        ///< the display is frozen while frames keep coming
    waiting,       ///< asked for the stream, nothing arrived yet
    stale,         ///< frames stopped coming
    live,          ///< frames arrive
    off,           ///< the user switched the stream off
};

/// What the Sensors tab's status banner says: one line of title, a detail, a symbol and a tone,
/// worked out from the session, the display switches and the sensor history. Pure; any thread.
struct StatusBannerInfo {
    /// What the banner reads. The history is read in place, so it must outlive the call.
    struct Inputs {
        bool ready = false;                          ///< the session's phase is ready
        std::optional<VeltoReply::Hello> hello{};    ///< the session's hello
        std::optional<std::string> telemetryError{}; ///< the session's stream error
        bool paused = false;                         ///< the display is paused
        std::int64_t framesSincePause = 0;           ///< frames received since pausing
        bool live = true;                            ///< the stream switch
        int rate = 0;                                ///< the stream rate (`streamRate`)
        double now = 0;                              ///< the views' clock
        const TelemetryModel* history = nullptr;     ///< the published history; null: empty
    };

    std::string title;
    std::string detail;
    std::string symbol; ///< the name of the symbol image
    BannerTone tone = BannerTone::secondary;

    bool operator==(const StatusBannerInfo&) const = default;

    /// The first state whose condition holds.
    static BannerState state(const Inputs& inputs);
    /// The banner for the inputs.
    static StatusBannerInfo make(const Inputs& inputs);

    /// Whether the page's charts and panels stand below the banner: the session is ready and
    /// its hello offers the sensor stream.
    static bool showsContent(bool ready, const std::optional<VeltoReply::Hello>& hello);
};

} // namespace veltoria
