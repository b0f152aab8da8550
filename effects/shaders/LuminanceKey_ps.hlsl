// Transparency by luminance: the texel times clamp(k, 0, 1), k by type from the luma of the straight colour
// (0 dark parts clear, 1 bright parts, 2 both, 4 the reference band; 3 and 5 hard-edged forms of 2 and 4).
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  int type;
  float offset;
  float range;
};
Texture2D<float4> image : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 c = image.Load(int3(position.xy, 0));
  if (c.a < 0.001) return c;
  float y = luma(c.rgb / c.a);
  // A range of 0 makes a hard edge.
  float r = max(range, 1e-6);
  float k = 0;
  if (type == 0) {
    k = (y - offset) / r + 1;
  } else if (type == 1) {
    k = (offset - y) / r + 1;
  } else if (type == 2) {
    k = 1 - abs(y - offset) / r;
  } else if (type == 3) {
    k = 1 - abs(y - offset) / r >= 0 ? 1 : 0;
  } else if (type == 4) {
    k = abs(y - offset) / r;
  } else if (type == 5) {
    k = abs(y - offset) / r >= 1 ? 1 : 0;
  }
  return c * saturate(k);
}
