#define BOUNDARY 0
#include "ColorChange.hlsli"
