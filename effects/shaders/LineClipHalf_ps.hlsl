// The half plane of the line clip: see LineClip.hlsli.
#define BAND 0
#include "LineClip.hlsli"
