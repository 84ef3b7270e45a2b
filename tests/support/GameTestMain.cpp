// The main of the game's test binaries: the folders are connected as the game connects them
// before the first test runs. The connections are code, made once per process like the scenes,
// so every test sees the game's wiring whichever test ran before it.
#include "content/Connections.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Connections::Install();
    return RUN_ALL_TESTS();
}
