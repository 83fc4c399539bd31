// Every picture as the generator draws it from the shipped sources, built once per test run
// and shared by the picture test files.
#ifndef ZIBO_TESTS_BUILT_PICTURES_H
#define ZIBO_TESTS_BUILT_PICTURES_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfxset.h"
#include "image.h"

using PictureSet = std::map<std::string, Image>;

inline const PictureSet &built_pictures() {
  static PictureSet set = [] {
    std::vector<std::pair<std::string, Image>> v;
    std::string err;
    EXPECT_TRUE(build_all(GFX_ASSETS, v, err)) << err;
    return PictureSet(v.begin(), v.end());
  }();
  return set;
}

#endif
