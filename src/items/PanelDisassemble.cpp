#include "items/PanelDisassemble.h"

#include "items/InventoryShop.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

PanelDisassemble::Statics PanelDisassemble::statics;
const bool PanelDisassemble::resetRegistered
    = ProcessState::Register("PanelDisassemble", [] { statics = {}; });

namespace {
}

void PanelDisassemble::Awake()
{
    instance = this;
}

void PanelDisassemble::Start()
{
    Close();
}

void PanelDisassemble::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void PanelDisassemble::Update()
{
    if (!Panel)
        return;
    Transform& t = Panel->transform();
    if (!Panel->activeSelf()) {
        openedWithIcon = false;
        t.SetLocalScale({ HiddenScale, HiddenScale, 1 });
        return;
    }
    // The equipment store may show the panel itself; the icon is then that of the item its
    // panel shows.
    if (!openedWithIcon) {
        openedWithIcon = true;
        if (imageIcon)
            imageIcon->sprite = InventoryShop::spriteItem;
    }
    if (t.localScale().x < 1) {
        Vector3 s = t.localScale();
        t.SetLocalScale({ s.x + PopInStep, s.y + PopInStep, s.z });
    }
}

void PanelDisassemble::OpenPanel(const Sprite& icon)
{
    if (instance)
        instance->Open(icon);
    else
        Log::Warn("PanelDisassemble: no confirmation panel in the scene");
}

void PanelDisassemble::Open(const Sprite& icon)
{
    if (imageIcon)
        imageIcon->sprite = icon;
    openedWithIcon = true;
    if (Panel)
        Panel->SetActive(true);
}

void PanelDisassemble::Close()
{
    if (Panel)
        Panel->SetActive(false);
}

void PanelDisassemble::Accept()
{
    // The equipment store's Disassemble closes this confirmation itself; closing here as well
    // keeps a second press from taking a second unit if it does not.
    Close();
    if (InventoryShop* shop = InventoryShop::_internal)
        shop->Disassemble();
    else
        Log::Warn("PanelDisassemble: no equipment store in the scene to disassemble with");
}
