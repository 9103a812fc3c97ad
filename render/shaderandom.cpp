/*
 * Creates the shared generator on the first call and returns that same object ever after.
 */
#include "render/shaderandom.h"

namespace render {

ShadeRandom& ProcessShadeRandom() {
  static ShadeRandom generator;
  return generator;
}

}  // namespace render
