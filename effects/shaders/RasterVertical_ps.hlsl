// The raster pass: see Raster.hlsli.
#define VERTICAL 1
#define RANDOM 0
#include "Raster.hlsli"
