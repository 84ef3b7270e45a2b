// The password store on a real Secret Service. The wrapper with_secret_service.sh starts a
// private session bus and an unlocked gnome-keyring and sets RUNEDEEP_SECRET_SERVICE; without
// it only the "no service" behaviour can be checked, and only where no session bus exists.
#include "OnlineTestSupport.h"

#include "EngineTest.h"

#include "online/HttpDataManager.h"
#include "online/PlayerDataModel.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SecretCredentialStore.h"

#include <cstdlib>

namespace {

bool WithService() { return std::getenv("RUNEDEEP_SECRET_SERVICE") != nullptr; }

bool NoSessionBus()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* display = std::getenv("DISPLAY");
    return (!bus || !*bus) && (!display || !*display);
}

class SecretCredentialStoreTest : public EngineTest { };

TEST_F(SecretCredentialStoreTest, StoresFindsReplacesAndRemoves)
{
    if (!WithService())
        GTEST_SKIP() << "needs a Secret Service: run through tests/online/with_secret_service.sh (CTest does)";
    SecretCredentialStore store;
    ASSERT_TRUE(store.Available());
    const std::string a = "passwd /tmp/profile-a", b = "passwd /tmp/profile-b";
    store.Remove(a);
    store.Remove(b);
    EXPECT_EQ(store.Lookup(a), std::nullopt);
    ASSERT_TRUE(store.Store(a, "first"));
    ASSERT_TRUE(store.Store(b, "other ünïcode pässwörd"));
    ASSERT_TRUE(store.Store(a, "second"));
    EXPECT_EQ(store.Lookup(a), "second");
    EXPECT_EQ(store.Lookup(b), "other ünïcode pässwörd");
    store.Remove(a);
    EXPECT_EQ(store.Lookup(a), std::nullopt);
    EXPECT_EQ(store.Lookup(b), "other ünïcode pässwörd");
    store.Remove(b);
}

TEST_F(SecretCredentialStoreTest, TheAccountModelKeepsItsPasswordThere)
{
    if (!WithService())
        GTEST_SKIP() << "needs a Secret Service: run through tests/online/with_secret_service.sh (CTest does)";
    auto store = std::make_shared<SecretCredentialStore>();
    Platform::SetCredentials(store);
    // An older build's plain password moves into the service at start and leaves the preferences.
    prefs->Set("userID", "7");
    prefs->Set("userToken", "abc");
    prefs->Set("email", "p@q.co");
    prefs->Set("passwd", "from-the-clear");
    GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>();
    EXPECT_FALSE(prefs->HasKey("passwd"));
    EXPECT_EQ(store->Lookup(PlayerDataModel::CredentialName()), "from-the-clear");

    Restart();
    GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>();
    EXPECT_EQ(PlayerDataModel::GetInstance().passwd, "from-the-clear");

    PlayerDataModel::GetInstance().LogOutUserData();
    EXPECT_EQ(store->Lookup(PlayerDataModel::CredentialName()), std::nullopt);
    Platform::SetCredentials(std::make_shared<MemoryCredentialStore>());
}

// A service whose default keyring is not open (here: none was ever made) would ask the desktop
// for a password on the first store and, with no prompt to show, never return. The wrapper's
// --locked mode starts such a service.
TEST_F(SecretCredentialStoreTest, ALockedKeyringIsTreatedAsAbsent)
{
    if (!std::getenv("RUNEDEEP_SECRET_SERVICE_LOCKED"))
        GTEST_SKIP() << "needs a locked Secret Service: tests/online/with_secret_service.sh --locked (CTest does)";
    SecretCredentialStore store;
    EXPECT_FALSE(store.Available());
    EXPECT_FALSE(store.Store("passwd", "secret"));
    EXPECT_EQ(store.Lookup("passwd"), std::nullopt);
    EXPECT_TRUE(Log::Contains("SecretCredentialStore: the default keyring is locked or missing"));
}

TEST_F(SecretCredentialStoreTest, WithoutAServiceNothingIsStored)
{
    if (WithService() || !NoSessionBus())
        GTEST_SKIP() << "a session bus is present";
    SecretCredentialStore store;
    EXPECT_FALSE(store.Available());
    EXPECT_FALSE(store.Store("passwd", "x"));
    EXPECT_EQ(store.Lookup("passwd"), std::nullopt);
    store.Remove("passwd");
    EXPECT_TRUE(Log::Contains("SecretCredentialStore: no Secret Service answers"));
}

}
