// The border of large sizes, on a reduced image: see Border.hlsli.
#define DIRECT 0
#include "Border.hlsli"
