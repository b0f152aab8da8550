// The key map: x the chroma distance from the key (max of the saturation difference over keyS and 8 x the hue
// excess), yz the pixel's Cb and Cr, alpha min(1, 8 (hue excess + saturation excess)): 0 inside the key range.
#include "ChromaKey.hlsli"

Texture2D<float4> image : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 c = image.Load(int3(position.xy, 0));
  if (c.a < 0.001) return float4(0, 0, 0, 0);
  float3 ycc = toYCbCr(c.rgb / c.a);
  float s = length(ycc.yz);
  // A grey pixel has no hue; it counts as hue 0, as a grey key does.
  float h = s > 1e-6 ? atan2(ycc.z, ycc.y) / kPi : 0;
  float d = abs(h - keyH);
  if (d >= 1) d = 2 - d;
  float eh = max(0, d - lenH);
  float es = max(0, abs(s - keyS) - lenS);
  return float4(max(abs(keyS - s) / keyS, 8 * eh), ycc.y, ycc.z, min(1, 8 * (eh + es)));
}
