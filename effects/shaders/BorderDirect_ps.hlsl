// The border of small sizes: see Border.hlsli.
#define DIRECT 1
#include "Border.hlsli"
