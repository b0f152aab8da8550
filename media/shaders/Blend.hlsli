// The composition modes of the effects, on premultiplied colours: src (S, a) drawn over the frame pixel dst
// (D, Da). Modes 1 to 12 give (C, a), to be drawn "over"; 20 to 23 give the difference between the new frame
// pixel and dst, to be added.
#ifndef KV_BLEND_HLSLI
#define KV_BLEND_HLSLI

#include "Common.hlsli"

float3 toYCbCr(float3 c) {
  return float3(luma(c), dot(c, float3(-0.169, -0.331, 0.5)), dot(c, float3(0.5, -0.419, -0.081)));
}
float3 fromYCbCr(float3 y) {
  return float3(y.x + 1.402 * y.z, y.x - 0.344 * y.y - 0.714 * y.z, y.x + 1.772 * y.y);
}

float overlayChannel(float s, float d, float a) {
  return d < 0.5 ? 2 * s * d : 2 * (s + d * (a - s)) - a;
}

// Above its low byte a blend value names the part of the result to output: 0 all of it, 1 its positive part,
// 2 its negative part negated. A fixed-point target clamps a shader's output to 0..1 before blending, so a
// result that can be negative (subtraction, the alpha modes) is drawn there twice: the positive part with the
// usual state and the negative one with reverse subtraction, both composed against the same frame copy.
int blendMode(int blend) { return blend & 255; }
float4 blendPart(int blend, float4 c) {
  int part = blend >> 8;
  return part == 1 ? max(c, 0) : part == 2 ? max(-c, 0) : c;
}

float4 composeBlend(int mode, float4 src, float4 dst) {
  float3 S = src.rgb;
  float a = src.a;
  float3 D = dst.rgb;
  float Da = dst.a;
  float3 Dm = D * a;
  float3 C = S;
  switch (mode) {
    case 1: C = S + Dm; break;
    case 2: C = Dm - S; break;
    case 3: C = S * D; break;
    case 4: C = S + D * (a - S); break;
    case 5:
      C = float3(overlayChannel(S.r, D.r, a), overlayChannel(S.g, D.g, a), overlayChannel(S.b, D.b, a));
      break;
    case 6: C = max(S, Dm); break;
    case 7: C = min(S, Dm); break;
    case 8: C = fromYCbCr(float3(toYCbCr(S).x, toYCbCr(Dm).yz)); break;
    case 9: C = fromYCbCr(float3(toYCbCr(Dm).x, toYCbCr(S).yz)); break;
    case 10: C = clamp(S + Dm - a, 0, a); break;
    case 11: C = clamp(2 * S + Dm - a, 0, a); break;
    case 12: C = abs(Dm - S); break;
    case 20: return (dst + src) / (Da + a) * min(Da + a, 1) - dst;
    case 21: {
      float4 m = dst * (1 - a) + src;
      return m / m.a * min(Da + a, 1) - dst;
    }
    case 22: return (dst + src) / (Da + a) * max(Da, a) - dst;
    case 23: return float4(S / a, 1) * max(Da - a, 0) - dst;
    default: break;
  }
  return float4(C, a);
}

#endif
