// Outputs of the media module.
#pragma once

#include <memory>

#include "w32/media.h"

namespace w32::media::detail {

// The sound card through ALSA's "default" PCM.
std::shared_ptr<Output> AlsaOutput();
// True when the format is PCM the outputs can play: 1 or 2 channels of
// 8 or 16 bits, a block of one sample frame, a rate of 1 Hz to 384 kHz.
bool IsPlayablePcm(const WAVEFORMATEX& f);

}  // namespace w32::media::detail
