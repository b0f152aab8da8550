// The constant block of the 3-D object shaders and what their vertex shaders hand to the pixel shaders.
// Matrices are stored row after row and applied to row vectors: mul(v, m).
#ifndef KV_OBJECT_HLSLI
#define KV_OBJECT_HLSLI

cbuffer Constant : register(b0) {
  row_major float4x4 projection;   // byte 0
  float alpha;                     // byte 64
  int blend;                       // byte 68
  int2 texelOffset;                // byte 72: aligned forms, the image texel of pixel (0, 0)
  row_major float4x4 normalWorld;  // byte 80
  float shine;                     // byte 144
};

struct ObjectVertex {
  float4 position : SV_Position;
  float2 uv : TEXUV;       // textured forms
  float4 color : COLOR;    // coloured forms: premultiplied colour x alpha; textured forms: x holds the alpha
  float4 normal : NORMAL;  // normal forms: transformed normal, shine
};

float4 objectNormal(float3 normal) {
  return float4(mul(normalize(normal), (float3x3)normalWorld), shine);
}

#endif
