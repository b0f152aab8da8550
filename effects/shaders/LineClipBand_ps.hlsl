// The band of the line clip: see LineClip.hlsli.
#define BAND 1
#include "LineClip.hlsli"
