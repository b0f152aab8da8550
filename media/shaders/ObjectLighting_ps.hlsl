// The light of each pixel, multiplied into the target by the blend state (a target that holds values above 1).
#include "ObjectLighting.hlsli"

float4 main(float4 position : SV_Position, float3 view : NORMAL) : SV_Target { return lightOf(position, view); }
