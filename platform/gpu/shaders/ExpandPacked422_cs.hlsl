// Decodes a packed 4:2:2 texture (each texel the bytes Y0 U Y1 V of two pixels) into one texel per pixel holding
// (U, Y, V, 1): what a shader reading a G8R8_G8B8 texture sees.
Texture2D<float4> packedTexels : register(t0);
RWTexture2D<float4> expanded : register(u0);

[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  uint width, height;
  expanded.GetDimensions(width, height);
  if (id.x >= width || id.y >= height) return;
  float4 pair = packedTexels.Load(int3(id.x / 2, id.y, 0));
  expanded[id.xy] = float4(pair.g, (id.x & 1) ? pair.b : pair.r, pair.a, 1.0);
}
