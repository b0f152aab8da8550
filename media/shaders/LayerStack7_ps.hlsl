#define LAYERS 7
#include "LayerStack.hlsli"
