// The raster pass: see Raster.hlsli.
#define VERTICAL 0
#define RANDOM 0
#include "Raster.hlsli"
