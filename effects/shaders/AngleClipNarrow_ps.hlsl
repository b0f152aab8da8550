// A fan of less than 180 degrees is removed: see AngleClip.hlsli.
#define WIDE 0
#include "AngleClip.hlsli"
