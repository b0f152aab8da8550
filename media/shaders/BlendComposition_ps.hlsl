// The source composed onto the frame with a blend mode, times alpha; pixels the source leaves transparent are
// not drawn.
#include "Blend.hlsli"

cbuffer constant0 : register(b0) {
  int blend;
  float alpha;
};
Texture2D<float4> texture0 : register(t0);
Texture2D<float4> frameBuffer : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float4 source = loadTexel(texture0, p);
  if (source.a < 0.001) discard;
  return blendPart(blend, composeBlend(blendMode(blend), source, loadTexel(frameBuffer, p)) * alpha);
}
