// Edges of the alpha.
#define VALUE_TYPE float
#define VALUE(t) (t).a
#define MAGNITUDE(x, y) sqrt((x) * (x) + (y) * (y))
#include "Edge.hlsli"
