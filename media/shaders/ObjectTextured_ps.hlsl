// Textured quads, drawn without depth.
#define TEXTURED 1
#define DEPTH 0
#define NORMALS 0
#include "ObjectPixel.hlsli"
