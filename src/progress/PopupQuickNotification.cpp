#include "progress/PopupQuickNotification.h"

#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

namespace crease {

void PopupQuickNotification::DescribeFields(FieldList& f)
{
    f.Add("mainPanel", &PopupQuickNotification::mainPanel).Optional();
    f.Add("notiTxt", &PopupQuickNotification::notiTxt).Optional();
}

void PopupQuickNotification::Register()
{
    TypeRegistry::RegisterComponent<PopupQuickNotification>("PopupQuickNotification");
}

PopupQuickNotification* PopupQuickNotification::Init(const std::string& text)
{
    if (notiTxt)
        notiTxt->text = text;
    if (mainPanel)
        mainPanel->SetActive(true);
    return this;
}

void PopupQuickNotification::OnEnable()
{
    if (mainPanel) {
        Transform* panel = mainPanel->transform();
        FrameSystems::Of(*engine()).tweens.LocalMoveY(panel, panel->localPosition().y + RISE, RISE_SECONDS);
    }
    Destroy(gameObject(), LIFE_SECONDS);
}

} // namespace crease
