// A fan of 180 degrees or more is removed: see AngleClip.hlsli.
#define WIDE 1
#include "AngleClip.hlsli"
