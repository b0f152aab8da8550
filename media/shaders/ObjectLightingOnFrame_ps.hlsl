// The lit colour of each pixel from a copy of the target (t1): for targets that clamp what a pixel shader
// writes to 0..1, where a light above 1 could not reach the blend. The alpha stays the target's.
#include "ObjectLighting.hlsli"

Texture2D<float4> frame : register(t1);

float4 main(float4 position : SV_Position, float3 view : NORMAL) : SV_Target {
  float4 light = lightOf(position, view);
  float4 under = frame.Load(int3(int2(position.xy), 0));
  return float4(under.rgb * light.rgb, under.a);
}
