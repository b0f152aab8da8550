// Vertex-coloured quads, drawn without depth.
#define TEXTURED 0
#define DEPTH 0
#define NORMALS 0
#include "ObjectPixel.hlsli"
