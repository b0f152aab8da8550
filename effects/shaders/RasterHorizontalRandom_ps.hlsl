// The raster pass: see Raster.hlsli.
#define VERTICAL 0
#define RANDOM 1
#include "Raster.hlsli"
