// A guide line in the camera's 3-D scene, tested against the depth work buffers: hidden behind drawn surfaces,
// merged into the transparent layer when translucent, else stored as an opaque surface.
cbuffer Constant : register(b0) {
  float4 color;  // premultiplied
};
RasterizerOrderedTexture2D<float> depthBuffer : register(u1);
RasterizerOrderedTexture2D<float4> transparentBuffer : register(u2);
RasterizerOrderedTexture2D<float> transparentDepthBuffer : register(u3);

float4 main(float4 position : SV_Position, float across : TEXCOORD0) : SV_Target {
  int2 p = int2(position.xy);
  float d = 51.2 / position.z;
  float e = depthBuffer[p] - d + 0.5;
  if (e <= 0) {
    discard;
    return float4(0, 0, 0, 0);
  }
  // Pixels from the quad's edge (the quad reaches one pixel beyond the line): full inside, half on the line's
  // edge, nothing a pixel further.
  float gradient = length(float2(ddx(across), ddy(across)));
  float coverage = gradient > 0 ? saturate((1 - abs(across)) / gradient - 0.5) : 1;
  float4 c = color * coverage * (1 - min(d * 0.000001, 1));
  if (e < 1) return c * e;
  if (c.a < 0.99) {
    if (c.a >= 0.001) {
      float4 layer = transparentBuffer[p];
      if (d <= transparentDepthBuffer[p]) {
        transparentDepthBuffer[p] = d;
        transparentBuffer[p] = layer * (1 - c.a) + c;
      } else {
        transparentBuffer[p] = c * (1 - layer.a) + layer;
      }
    }
    discard;
    return float4(0, 0, 0, 0);
  }
  if (d < transparentDepthBuffer[p]) {
    transparentDepthBuffer[p] = d;
    transparentBuffer[p] = float4(0, 0, 0, 0);
  }
  depthBuffer[p] = d;
  return c;
}
