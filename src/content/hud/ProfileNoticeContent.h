#pragma once

// The saved-progress notices of the hub and the battle: the warning line under the top bar while
// saves do not reach the device, and in the hub the panel that tells of a save file that could
// not be read and offers the account's cloud copy. A builder step of both scenes, after the top
// bar and the tour.
class ProfileNoticeContent {
public:
    static void Build();
};
