// Textured quads in depth, with the transparent layer and normals for the lighting pass.
#define TEXTURED 1
#define DEPTH 1
#define NORMALS 1
#include "ObjectPixel.hlsli"
