// Circular waves from a centre: wave n of the train moving outwards displaces the pixels towards or away from the
// centre; waves outside the count, off the interval, or beyond the decay are left out.
cbuffer constant0 : register(b0) {
  float2 center;
  float2 multiply;  // 1 / (2 x width), height / 2
  float offset;     // the distance the train has travelled
  int rippleNum;
  int interval;
  int amplifier;
};
Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

static const float kTwoPi = 6.28318530718;

float4 main(float4 position : SV_Position) : SV_Target {
  float2 p = position.xy;
  float4 copy = texture0.Load(int3(int2(p), 0));
  float2 d = p - center;
  float r = length(d);
  if (r == 0.0) return copy;
  float phase = (offset - r) * multiply.x;
  int n = int(trunc(phase));
  if (phase < 0.0) n -= 1;
  if (rippleNum > 0 && (n < 0 || n >= rippleNum)) return copy;
  if (interval > 0 && (n % interval) != 0) return copy;
  float a = (cos(kTwoPi * (phase - n)) - 1.0) * multiply.y / r;
  if (amplifier > 0) {
    if (n < amplifier) a *= float(n) / float(amplifier);
  } else if (amplifier < 0) {
    a = n < -amplifier ? -a * (1.0 - float(n) / float(-amplifier)) : 0.0;
  }
  uint width, height;
  texture0.GetDimensions(width, height);
  return texture0.SampleLevel(sampler0, (p + d * a) / float2(width, height), 0);
}
