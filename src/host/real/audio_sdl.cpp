// Placeholder audio until the SDL player lands.
#include "host/host.h"
#include "host/real/audio.h"

namespace audio {
void start() {}
void stop() {}
}  // namespace audio

namespace host {
void toneQueued(std::int64_t, std::int64_t, std::uint16_t, std::int16_t, std::uint16_t) {}
void toneSilence() {}
}  // namespace host
