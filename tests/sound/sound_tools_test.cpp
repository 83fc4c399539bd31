#include <gtest/gtest.h>
TEST(SoundTools, Placeholder) {}
