// Edges of the colour: the magnitudes of Y, Cb and Cr of the stored colours added.
#define VALUE_TYPE float3
#define VALUE(t) toYCbCr((t).rgb)
#define MAGNITUDE(x, y) dot(sqrt((x) * (x) + (y) * (y)), float3(1, 1, 1))
#include "Edge.hlsli"
