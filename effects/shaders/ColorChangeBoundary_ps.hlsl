#define BOUNDARY 1
#include "ColorChange.hlsli"
