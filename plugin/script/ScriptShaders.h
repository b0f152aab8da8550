#pragma once

namespace Plugin {

// The run-time compilation of script shader blocks: the GPU layer's HLSL compiler with the block name as the
// entry point and the layer's register-to-binding mapping, installed in the script effects by the script
// service. A block that fails to compile throws with the compiler's messages.
class ScriptShaders {
 public:
  static void install();
};

}  // namespace Plugin
