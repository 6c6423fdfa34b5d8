/*
 * Builds a popup from the configured template, fills in its text and lets it run by itself. Make
 * is the way in and ends in Init; OnEnable starts both the rise and the timed destruction, so the
 * caller has nothing to clean up.
 */
#include "progress/PopupQuickNotification.h"

#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Instantiate.h"
#include "engine/Resources.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "infra/DataManager.h"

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

// Returns the popup itself so that Make can hand it straight on. A template without a text or
// panel is accepted, and that part is skipped.
PopupQuickNotification* PopupQuickNotification::Init(const std::string& text)
{
    if (notiTxt)
        notiTxt->text = text;
    if (mainPanel)
        mainPanel->SetActive(true);
    return this;
}

PopupQuickNotification* PopupQuickNotification::Make(Component& from, Transform* parent, const std::string& text)
{
    // `from` serves only to find the engine whose resources load the template. Each step depends
    // on the one before, and a failure at any of them ends in null, which callers must expect.
    const DataManager* data = DataManager::Instance();
    Engine* engine = from.engine();
    if (!data || !engine || data->quickNotification.empty())
        return nullptr;
    GameObject* original = engine->resources().LoadTemplate(data->quickNotification);
    GameObject* copy = original ? Instantiate(original, parent) : nullptr;
    PopupQuickNotification* popup = copy ? copy->GetComponent<PopupQuickNotification>() : nullptr;
    return popup ? popup->Init(text) : nullptr;
}

void PopupQuickNotification::OnEnable()
{
    if (mainPanel) {
        Transform* panel = mainPanel->transform();
        // The target is relative to where the panel stands now: from y 50 it rises to 250 in the
        // first second, then rests there for the second one.
        FrameSystems::Of(*engine()).tweens.LocalMoveY(panel, panel->localPosition().y + RISE, RISE_SECONDS);
    }
    // Outside the test above, so a popup without a panel is destroyed too. A pointer kept from
    // Make is dead after this delay.
    Destroy(gameObject(), LIFE_SECONDS);
}

} // namespace crease
