// Textured quads of a 4:2:0 picture's planes, converted where they are sampled; drawn without depth.
#define TEXTURED 1
#define PLANAR 1
#define DEPTH 0
#define NORMALS 0
#include "ObjectPixel.hlsli"
