// Animated noise from a random texture, written as a mask value (the blend state multiplies it into the colour,
// or into colour and alpha). The noise runs in texels of the 256-texel random texture: position x cycle +
// offset. Time (accelerate) moves through slices of the texture that lie step apart, blended smoothly. Types:
// 0 value noise, 1 three octaves, 2 turbulence, 3 the smooth texture in two octaves, 4 ridges, 5 marble stripes.
// The threshold cuts the low values and stretches the rest; the level fades from no change (0) through the noise
// itself (1) to nothing at all (2).
cbuffer constant0 : register(b0) {
  float3 step;
  int type;
  float2 offset;
  float2 cycle;
  float accelerate;
  float level;
  float limit;
  float limitRatio;
};
Texture2D<float> noise : register(t0);
SamplerState sampler0 : register(s0);

float smoothStep01(float t) {
  float u = saturate(t);
  return u * u * (3.0 - 2.0 * u);
}

// One octave in 0..1 at texel position u and time z.
float slice(float2 u, float z) {
  float zi = floor(z);
  float2 uv = u / 256.0;
  float a = noise.SampleLevel(sampler0, uv + zi * step.xy, 0);
  float b = noise.SampleLevel(sampler0, uv + (zi + 1.0) * step.xy, 0);
  float v = lerp(a, b, smoothStep01(z - zi));
  return type == 3 ? v + 0.5 : v;  // the smooth texture runs from -0.5 to 0.5
}

float octaves(float2 u, float z, int count, bool turbulent, bool ridged) {
  float sum = 0.0, weight = 1.0, total = 0.0;
  for (int k = 0; k < count; ++k) {
    float v = slice(u + k * step.z * 256.0, z);
    if (turbulent) v = abs(2.0 * v - 1.0);
    if (ridged) v = 1.0 - abs(2.0 * v - 1.0);
    sum += v * weight;
    total += weight;
    weight *= 0.5;
    u *= 2.0;
    z *= 2.0;
  }
  return sum / total;
}

float4 main(float4 position : SV_Position) : SV_Target {
  float2 u = position.xy * cycle + offset;
  float z = accelerate;
  float n;
  switch (type) {
    case 0: n = slice(u, z); break;
    case 1: n = octaves(u, z, 3, false, false); break;
    case 2: n = octaves(u, z, 3, true, false); break;
    case 3: n = octaves(u, z, 2, false, false); break;
    case 4: n = octaves(u, z, 3, false, true); break;
    default: n = 0.5 + 0.5 * sin((u.x + u.y) * 0.25 + 8.0 * octaves(u * 0.25, z, 3, false, false)); break;
  }
  float v = saturate((saturate(n) - limit) * limitRatio);
  float a = level <= 1.0 ? 1.0 - level * (1.0 - v) : v * (2.0 - level);
  return float4(0, 0, 0, saturate(a));
}
