#define BOUNDARY 0
#include "ChromaKeyCombine.hlsli"
