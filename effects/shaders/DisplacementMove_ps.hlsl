// Moving and scaling by the map: see Displacement.hlsli.
#define ROTATE 0
#include "Displacement.hlsli"
