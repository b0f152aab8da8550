// Edges of the luma of the stored colours.
#define VALUE_TYPE float
#define VALUE(t) luma((t).rgb)
#define MAGNITUDE(x, y) sqrt((x) * (x) + (y) * (y))
#include "Edge.hlsli"
