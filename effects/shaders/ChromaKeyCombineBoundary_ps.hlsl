#define BOUNDARY 1
#include "ChromaKeyCombine.hlsli"
