// Helpers shared by the built-in pixel shaders.
#ifndef KV_COMMON_HLSLI
#define KV_COMMON_HLSLI

static const float3 kLuma = float3(0.299, 0.587, 0.114);

float luma(float3 rgb) { return dot(rgb, kLuma); }

// An exact texel fetch; texels outside the texture read as transparent black.
float4 loadTexel(Texture2D<float4> source, int2 p) {
  uint width, height;
  source.GetDimensions(width, height);
  if (p.x < 0 || p.y < 0 || p.x >= int(width) || p.y >= int(height)) return float4(0, 0, 0, 0);
  return source.Load(int3(p, 0));
}

// The average of n.x by n.y samples spread evenly over a footprint spanned by axisX and axisY around uv (starting
// half a footprint before the centre and half a step inside), each sampled with the sub-step as its gradients.
float4 sampleSpread(Texture2D<float4> source, SamplerState s, float2 uv, float2 axisX, float2 axisY, int2 n) {
  float2 stepX = axisX / n.x;
  float2 stepY = axisY / n.y;
  float2 start = uv - 0.5 * (axisX + axisY) + 0.5 * (stepX + stepY);
  float4 sum = float4(0, 0, 0, 0);
  for (int j = 0; j < n.y; ++j) {
    for (int i = 0; i < n.x; ++i) {
      sum += source.SampleGrad(s, start + stepX * i + stepY * j, stepX, stepY);
    }
  }
  return sum / float(n.x * n.y);
}

// Samples per axis for a footprint of f texels: one below 1.05 on both axes, else truncate(f / 2 + 1.5) in 1..16.
int2 spreadCount(float2 f) {
  if (f.x < 1.05 && f.y < 1.05) return int2(1, 1);
  return clamp(int2(f * 0.5 + 1.5), int2(1, 1), int2(16, 16));
}

#endif
