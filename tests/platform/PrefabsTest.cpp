#include "platform/Prefabs.h"
#include "EngineTest.h"
#include "platform/GameObject.h"

namespace {
class PrefabsTest : public EngineTest { };
}

TEST_F(PrefabsTest, AReferenceKeepsItsTemplateWhileItsNameStaysTheSame)
{
    Prefabs::Register("Test/Kinds/A", [](GameObject& root) { root.tag = "a"; });
    Prefabs::Register("Test/Kinds/B", [](GameObject& root) { root.tag = "b"; });
    PrefabRef ref { "Test/Kinds/A" };
    GameObject* first = ref.Instantiate({ 1, 2, 0 });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "A") << "the last part of the template's name";
    EXPECT_EQ(first->tag, "a");
    EXPECT_EQ(first->transform().position(), (Vector3 { 1, 2, 0 }));

    // A copy of a used reference, renamed, makes the other template.
    PrefabRef other = ref;
    other.name = "Test/Kinds/B";
    EXPECT_EQ(other.Instantiate()->tag, "b");
    // Registered again, a template's new code is what a prepared reference runs.
    Prefabs::Register("Test/Kinds/A", [](GameObject& root) { root.tag = "a2"; });
    EXPECT_EQ(ref.Instantiate()->tag, "a2");
    // A name with no template gives no object (and a log line), and finds it once registered.
    PrefabRef later { "Test/Kinds/Later" };
    EXPECT_EQ(later.Instantiate(), nullptr);
    Prefabs::Register("Test/Kinds/Later", [](GameObject& root) { root.tag = "later"; });
    ASSERT_NE(later.Instantiate(), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("later")->name, "Later");
}
