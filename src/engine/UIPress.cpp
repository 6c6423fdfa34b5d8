/*
 * Finds an object by name and presses its button, flips its switch or sets its slider, but only if
 * a pointer at its centre would reach it. PressByName first looks for the whole text as a name,
 * and only then splits off a last word as a value. Choose picks among objects sharing the name,
 * and Unreachable gives the reason for a refusal, with an empty string meaning that the press may
 * go ahead.
 */
#include "engine/UIPress.h"

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/UIHitTest.h"

#include <charconv>
#include <cmath>

namespace crease {

namespace {

std::vector<GameObject*> Named(Engine& engine, std::string_view name)
{
    std::vector<GameObject*> found;
    for (GameObject* o : engine.AllObjects(true))
        if (o->name == name) found.push_back(o);
    return found;
}

bool Pressable(const GameObject& o)
{
    return o.GetComponent<Button>() != nullptr || o.GetComponent<Slider>() != nullptr;
}

// The one to press among objects of the same name: an active pressable one first, then any
// pressable one (to say why it cannot be pressed), then any.
GameObject* Choose(const std::vector<GameObject*>& named)
{
    for (GameObject* o : named)
        if (o->activeInHierarchy() && Pressable(*o)) return o;
    for (GameObject* o : named)
        if (Pressable(*o)) return o;
    return named.empty() ? nullptr : named.front();
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// Why a player could not reach the object; empty when they could.
std::string Unreachable(Engine& engine, GameObject& object, bool interactable)
{
    const std::string name = Quoted(object.name);
    // Checked from the most basic obstacle to the most specific, so the first reason returned is
    // the one to deal with first.
    if (!object.activeInHierarchy()) return name + " is not active";
    const std::optional<UIRect> rect = ScreenRectOf(object);
    if (!rect) return name + " is on no canvas";
    if (!interactable) return name + " is not interactable";
    const UIHit hit = HitTest(engine, rect->center());
    // Compares the handler and not the object hit, so a label lying on a button still counts as
    // reaching the button.
    if (hit.handlerObject == &object) return "";
    if (!hit) return name + " cannot be reached: nothing takes a pointer at its centre (hidden or faded out)";
    return name + " is covered by " + Quoted(hit.object->name);
}

bool ParseValue(std::string_view word, float& out)
{
    // The whole word has to be a number: "0.5x" stops at the x and is rejected. from_chars also
    // accepts "inf" and "nan", which the last test turns away.
    auto [rest, status] = std::from_chars(word.data(), word.data() + word.size(), out);
    return status == std::errc() && rest == word.data() + word.size() && std::isfinite(out);
}

} // namespace

UIPressResult PressByName(Engine& engine, std::string_view name, std::string& why)
{
    // The full name goes first so that an object really called "Level 2" is pressed, rather than a
    // slider "Level" being set to 2.
    std::vector<GameObject*> named = Named(engine, name);
    bool setting = false;
    float value = 0.0f;
    if (named.empty()) {
        // "Volume 0.5": a slider and the value to set it to.
        const std::size_t space = name.find_last_of(' ');
        // For "Volume 0.5" the last space is at 6, so the value is read from "0.5" and the
        // slider's name is "Volume". Extra spaces between the two are trimmed below.
        if (space == std::string_view::npos || !ParseValue(name.substr(space + 1), value)) return UIPressResult::NoSuchObject;
        std::string_view sliderName = name.substr(0, space);
        while (!sliderName.empty() && sliderName.back() == ' ') sliderName.remove_suffix(1);
        named = Named(engine, sliderName);
        if (named.empty()) return UIPressResult::NoSuchObject;
        setting = true;
    }
    // Not null, since both ways here leave `named` with at least one object.
    GameObject* object = Choose(named);
    Button* button = object->GetComponent<Button>();
    Slider* slider = object->GetComponent<Slider>();
    if (setting && slider == nullptr) {
        why = Quoted(object->name) + " has no slider to set";
        return UIPressResult::Refused;
    }
    // On an object with both a button and a slider, a plain press goes to the button and a value
    // goes to the slider.
    if (!setting && button != nullptr) {
        why = Unreachable(engine, *object, button->IsInteractable());
        if (!why.empty()) return UIPressResult::Refused;
        button->Press();
        return UIPressResult::Pressed;
    }
    if (slider == nullptr) {
        why = Quoted(object->name) + " has no button or slider to press";
        return UIPressResult::Refused;
    }
    why = Unreachable(engine, *object, slider->IsInteractable());
    if (!why.empty()) return UIPressResult::Refused;
    if (setting) {
        slider->SetValue(value);
        return UIPressResult::Pressed;
    }
    // A plain press carries no value, so a slider with more than two positions has nothing to move
    // to.
    if (!slider->IsSwitch()) {
        why = Quoted(object->name) + " is a slider from " + std::to_string(slider->minValue()) + " to " +
              std::to_string(slider->maxValue()) + ", not a switch: give the value to set (press NAME VALUE)";
        return UIPressResult::Refused;
    }
    // On a switch from 0 to 1, 1 becomes 0, and anything other than exactly 1 becomes 1.
    slider->SetValue(slider->value() == slider->maxValue() ? slider->minValue() : slider->maxValue());
    return UIPressResult::Pressed;
}

} // namespace crease
