#include "EngineTest.h"

#include <cstdlib>

void EngineTest::SetUp()
{
    Platform::UseMemoryServices();
    prefs = std::make_shared<MemoryPreferences>();
    Platform::SetPreferences(prefs);
    ProcessState::Restart();
}

void EngineTest::TearDown() { ProcessState::Restart(); }

bool EngineTest::TickUntil(const std::function<bool()>& done, float maxSeconds, float dt)
{
    bool ok = World::Get().RunUntil(done, maxSeconds, dt);
    EXPECT_TRUE(ok) << "condition not reached within " << maxSeconds << " s";
    return ok;
}

std::string SourceDir()
{
    if (const char* dir = std::getenv("RUNEDEEP_SOURCE_DIR"))
        return dir;
    return RUNEDEEP_SOURCE_DIR_DEFAULT;
}
