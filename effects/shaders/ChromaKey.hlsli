// The chroma key's constants.
#include "../../media/shaders/Blend.hlsli"
#include "KeyBoundary.hlsli"

static const float kPi = 3.14159265;

cbuffer constant0 : register(b0) {
  float keyH;  // hue of the key colour / pi
  float keyS;  // its saturation, at least 0.001
  float lenH;
  float lenS;
  float keyU;
  float keyV;
  int range;
  float divide;
  float correct;
  float transparent;
};
