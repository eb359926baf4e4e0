#pragma once

namespace veltoria {

/// Asks the X server to repeat a held key as further presses alone, without the release it
/// otherwise sends before each repeat. Qt's X11 backend tells such a release from the key being
/// let go only when the repeat's press has already arrived, which it often has not: a held
/// Space or Return then clicked a button once per repeat, and the repeats reached whatever the
/// click opened. With presses alone, a key is let go exactly once; and since the toolkit then
/// marks no repeat as such, the application follows the held keys itself (`HeldKeys`), so
/// that a held key reads as where repeats come marked and acts only where it went down.
/// Returns whether the server repeats keys so for this program; false off X11 or where it
/// cannot. Main thread, once, once the application object exists.
bool repeatHeldKeysAsPressesAlone();

} // namespace veltoria
