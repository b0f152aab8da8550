// Textured quads in depth, with the transparent layer.
#define TEXTURED 1
#define DEPTH 1
#define NORMALS 0
#include "ObjectPixel.hlsli"
