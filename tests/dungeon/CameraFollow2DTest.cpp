/*
 * Checks a camera that follows the player with a sideways look-ahead, and a joystick knob that
 * turns trigger zones or keys into direction flags. The camera tests move the player, run frames
 * with Tick and then read the camera's position; SetSize switches to a map view, where following
 * stops and a drag pans instead. The static isLargeSize tells whether that view is on. The knob
 * tests also need a Tick after each change before the flags can be read.
 */
#include "EngineTest.h"

#include "dungeon/CameraFollow2D.h"
#include "dungeon/JoystickActive.h"
#include "dungeon/JstPos.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Physics2D.h"
#include "platform/Platform.h"
#include "platform/Rendering.h"

namespace {
class CameraFollow2DTest : public EngineTest {
protected:
    // The base set-up has to run before objects are made. The offset starts with x at -2, although
    // a player facing right needs +2, so the component has to set the sign itself.
    void SetUp() override
    {
        EngineTest::SetUp();
        player = GameObject::Create("Player");
        player->tag = "Player";
        GameObject* c = GameObject::Create("Main Camera");
        c->tag = "MainCamera";
        c->transform().SetPosition(Vector3 { 0, 0, -10 });
        cam = c->AddComponent<Camera>();
        cam->orthographicSize = 6;
        follow = c->AddComponent<CameraFollow2D>();
        follow->offset = { -2, 0.5f };
    }
    void MovePlayer(float x, float y = 0) { player->transform().SetPosition(Vector3 { x, y, 0 }); }
    Vector3 CamPos() const { return follow->transform().position(); }

    GameObject* player { nullptr };
    Camera* cam { nullptr };
    CameraFollow2D* follow { nullptr };
};

// The first frame puts the camera in place at once, without damping: player 3, 1 plus offset 2,
// 0.5 gives 5, 1.5, and z keeps its -10.
TEST_F(CameraFollow2DTest, StartsOnThePlayerWithTheLookAhead)
{
    MovePlayer(3, 1);
    Tick(1);
    EXPECT_EQ(follow->offset.x, 2);
    EXPECT_NEAR(CamPos().x, 5, 1e-4f);
    EXPECT_NEAR(CamPos().y, 1.5f, 1e-4f);
    EXPECT_EQ(CamPos().z, -10);
}

TEST_F(CameraFollow2DTest, LookAheadFlipsOnlyAcrossAWholeUnit)
{
    Tick(1);
    for (float x = 0; x <= 6; x += 0.1f) {
        MovePlayer(x);
        Tick(1);
    }
    // Damping leaves the camera behind a moving player, so many frames pass before the resting
    // place of 6 + 2 is compared.
    Tick(600);
    EXPECT_FALSE(follow->faceLeft);
    EXPECT_NEAR(CamPos().x, 6 + 2, 1e-2f);
    // 5.6 and 5.5 still round to 6; 5.5 goes to the even 6, 4.5 to the even 4.
    struct Case {
        float x;
        bool faceLeft;
    };
    // Each step is compared with the whole unit reached before, so the order matters: 5.4 rounds
    // to 5, below 6, and turns left; 4.5 rounds to 4 and stays left; the last 5.5 rounds to 6 and
    // turns right again.
    const Case steps[]
        = { { 5.6f, false }, { 5.5f, false }, { 5.4f, true }, { 4.5f, true }, { 5.5f, false } };
    for (const Case& c : steps) {
        MovePlayer(c.x);
        Tick(1);
        EXPECT_EQ(follow->faceLeft, c.faceLeft) << "x " << c.x;
    }
    MovePlayer(2);
    Tick(600);
    EXPECT_TRUE(follow->faceLeft);
    EXPECT_NEAR(CamPos().x, 0, 1e-2f);
}

// With the camera at y 0.5 and its target at 10.5, a frame of 0.1 seconds covers 0.3 of the
// distance, so it moves by 3 to 3.5.
TEST_F(CameraFollow2DTest, DampingCoversAShareEachFrame)
{
    Tick(1);
    MovePlayer(0, 10);
    const float before = CamPos().y;
    Tick(1, 0.1f);
    EXPECT_NEAR(CamPos().y, before + (10.5f - before) * 0.3f, 1e-4f);
}

TEST_F(CameraFollow2DTest, MapViewSnapsBackAndHidesTheJoystick)
{
    GameObject* joystick = GameObject::Create("Joystick");
    // The switch sits on an object of its own, so it stays active when it turns the joystick off
    // and can turn it on again. It acts during a Tick, not inside SetSize.
    GameObject::Create("Switch")->AddComponent<JoystickActive>()->joystick = joystick;
    Tick(1);
    MovePlayer(20, 20);
    // Two frames are too few to reach the player, so the 22 checked below comes from the snap in
    // SetSize.
    Tick(2);
    follow->SetSize();
    EXPECT_TRUE(CameraFollow2D::isLargeSize);
    EXPECT_EQ(cam->orthographicSize, CameraFollow2D::LargeSize);
    EXPECT_NEAR(CamPos().x, 22, 1e-4f);
    Tick(1);
    EXPECT_FALSE(joystick->activeSelf());
    MovePlayer(-30, 0);
    Tick(30);
    EXPECT_NEAR(CamPos().x, 22, 1e-4f) << "the map view does not follow";
    follow->SetSize();
    EXPECT_FALSE(CameraFollow2D::isLargeSize);
    EXPECT_EQ(cam->orthographicSize, 6);
    EXPECT_NEAR(CamPos().x, -30 - 2, 1e-4f) << "snapped, facing left";
    Tick(1);
    EXPECT_TRUE(joystick->activeSelf());
}

TEST_F(CameraFollow2DTest, DragPanIsLimited)
{
    Tick(1);
    follow->SetSize();
    follow->speed = 1000;
    follow->transform().SetPosition(Vector3 { -990, 0, -10 });
    // The press gets a frame of its own at the left edge, so the jump to 1280 afterwards counts as
    // a drag.
    Input::SetPointer({ 0, 360 }, true);
    Tick(1);
    Input::EndFrame();
    // A drag across the whole screen pulls the world right: the camera wants to go far left.
    for (int i = 0; i < 30; ++i) {
        Input::SetPointer({ 1280, 360 }, true);
        Tick(1);
        Input::EndFrame();
        EXPECT_EQ(follow->targetPosX, -CameraFollow2D::PanLimit);
        EXPECT_GE(follow->transform().position().x, -CameraFollow2D::PanLimit - 1e-3f);
    }
    Input::SetPointer({ 1280, 360 }, false);
    Tick(1);
    Input::EndFrame();
}

class JstPosTest : public EngineTest { };

// The knob has radius 0.2 and each zone reaches 0.25 from its centre. At -0.3, 0.75 the knob is
// 0.05 from both Up and UpLeft and touches them, while Left ends at y 0.25, too far below. At
// -0.8, 0 it is inside Left, and UpLeft starts at y 0.35, out of reach, so the old flags have to
// clear.
TEST_F(JstPosTest, ZonesUnderTheKnobSetTheirFlags)
{
    GameObject* knob = GameObject::Create("Knob");
    knob->AddComponent<Rigidbody2D>()->isKinematic = true;
    auto* c = knob->AddComponent<CircleCollider2D>();
    c->isTrigger = true;
    c->radius = 0.2f;
    auto* jst = knob->AddComponent<JstPos>();
    auto zone = [](const char* tag, Vector2 at) {
        GameObject* z = GameObject::Create(tag);
        z->tag = tag;
        z->transform().SetPosition(at);
        auto* b = z->AddComponent<BoxCollider2D>();
        b->isTrigger = true;
        b->size = { 0.5f, 0.5f };
    };
    zone("Up", { 0, 0.8f });
    zone("UpLeft", { -0.6f, 0.6f });
    zone("Left", { -0.8f, 0 });
    Tick(1, 0.02f);
    EXPECT_EQ(JstPos::instance, jst);
    knob->transform().SetPosition(Vector3 { -0.3f, 0.75f, 0 });
    Tick(1, 0.02f);
    EXPECT_TRUE(jst->directionUp);
    EXPECT_TRUE(jst->directionUpLeft);
    EXPECT_FALSE(jst->directionLeft);
    knob->transform().SetPosition(Vector3 { -0.8f, 0, 0 });
    Tick(1, 0.02f);
    EXPECT_FALSE(jst->directionUp);
    EXPECT_FALSE(jst->directionUpLeft);
    EXPECT_TRUE(jst->directionLeft);
}

TEST_F(JstPosTest, KeysDriveTheStraightFlagsOnDesktopAndWebOnly)
{
    struct Case {
        Platform::Kind kind;
        bool keys;
    };
    for (const Case& c :
        { Case { Platform::Kind::WindowsEditor, true }, Case { Platform::Kind::WebGLPlayer, true },
            Case { Platform::Kind::Android, false }, Case { Platform::Kind::IPhonePlayer, false } }) {
        // The platform is set before the knob is made, so the component sees the right kind from
        // its start.
        Platform::SetKind(c.kind);
        auto* jst = GameObject::Create("Knob")->AddComponent<JstPos>();
        Tick(1);
        Input::SetKey(KeyCode::W, true);
        Input::SetKey(KeyCode::D, true);
        Tick(1);
        Input::EndFrame();
        EXPECT_EQ(jst->directionUp, c.keys);
        EXPECT_EQ(jst->directionRight, c.keys);
        EXPECT_FALSE(jst->directionLeft);
        Input::SetKey(KeyCode::W, false);
        Tick(1);
        Input::EndFrame();
        EXPECT_FALSE(jst->directionUp);
        EXPECT_EQ(jst->directionRight, c.keys);
        // D is released and the knob destroyed before the next platform, and the last Tick lets
        // the removal take effect, so neither a held key nor an old knob carries over.
        Input::SetKey(KeyCode::D, false);
        Input::EndFrame();
        Destroy(jst->gameObject());
        Tick(1);
    }
}
}
