// Turning by the map: see Displacement.hlsli.
#define ROTATE 1
#include "Displacement.hlsli"
