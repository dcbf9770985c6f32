// For tests only (not exported): replaces the output FSOUND_Init opens.
#pragma once

#include <memory>

#include "sound/output/Output.h"

namespace sound {

typedef std::unique_ptr<Output> (*OutputFactory)(Mixer& mixer);
// With a factory, FSOUND_Init opens its output through it whatever FSOUND_SetOutput
// chose; null restores the usual outputs.
void SetOutputFactory(OutputFactory factory);

}  // namespace sound
