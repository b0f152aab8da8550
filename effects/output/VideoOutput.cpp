/*
 * A BasicOutput under its own name for video; createInstance makes fresh ones.
 */
#include "effects/output/VideoOutput.h"

namespace Effect {

VideoOutput::VideoOutput() : BasicOutput(kName, kVideo) {}

std::shared_ptr<EffectBase> VideoOutput::createInstance() { return std::make_shared<VideoOutput>(); }

}  // namespace Effect
