#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <string>

TEST(AudioLibrary, ClipsMadeOnUseKeepTheLengthTheyWereRegisteredWith)
{
    // A maker that returns another count than registered is cut or padded to the registered
    // one, so that a clip never plays longer or shorter than its length says.
    const struct {
        const char* name;
        size_t made;
    } cases[] = { { "test/exact", 1000 }, { "test/short", 400 }, { "test/long", 1500 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        AudioLibrary::RegisterMadeOnUse(c.name, 1000, 10000, [&calls, made = c.made] {
            ++calls;
            AudioClipData data;
            data.sampleRate = 10000;
            data.samples.assign(made, 7);
            return data;
        });
        AudioClip clip = AudioLibrary::Find(c.name);
        EXPECT_FLOAT_EQ(clip.length, 0.1f);
        EXPECT_EQ(calls, 0);
        ASSERT_TRUE(clip.data);
        EXPECT_EQ(clip.data->samples.size(), 1000u);
        EXPECT_EQ(clip.data->samples.front(), 7);
        EXPECT_EQ(clip.data->sampleRate, 10000);
        EXPECT_EQ(AudioLibrary::Find(c.name).data->samples.size(), 1000u);
        EXPECT_EQ(calls, 1) << "made once";
    }
    EXPECT_FALSE(AudioLibrary::Find("test/none").data) << "no clip, no samples";
}
