/*
 * Resets the floating-point unit, then hands the command line to Google Test and runs every test.
 */
#include <gtest/gtest.h>

#include "numtext/extended.h"

int main(int argc, char** argv) {
    ext::resetFloatingPointUnit();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
