// Vertex-coloured quads in depth, with the transparent layer.
#define TEXTURED 0
#define DEPTH 1
#define NORMALS 0
#include "ObjectPixel.hlsli"
