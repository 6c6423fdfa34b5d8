/*
 * Stores a material's properties in separate maps, one for each kind of value, keyed by property
 * name. Setters insert or overwrite and move the change counter; getters look only in the map of
 * their own kind and give a fixed default when the name is absent. Since the kinds are kept apart,
 * one name can hold both an int and a float.
 */
#include "engine/Material.h"


namespace crease {

void Material::SetInt(const std::string& property, int value)
{
    intProperties.values[property] = value;
    // Moves even when the value is the same as before.
    ++changes;
}

void Material::SetFloat(const std::string& property, float value)
{
    floatProperties.values[property] = value;
    ++changes;
}

void Material::SetColor(const std::string& property, const glm::vec4& value)
{
    colorProperties.values[property] = value;
    ++changes;
}

void Material::SetTexture(const std::string& property, std::shared_ptr<Texture2D> texture)
{
    // A null texture is stored too: HasProperty then says true while GetTexture returns null.
    textureProperties.values[property] = std::move(texture);
    ++changes;
}

int Material::GetInt(const std::string& property) const
{
    auto it = intProperties.values.find(property);
    return it == intProperties.values.end() ? 0 : it->second;
}

float Material::GetFloat(const std::string& property) const
{
    auto it = floatProperties.values.find(property);
    return it == floatProperties.values.end() ? 0.0f : it->second;
}

glm::vec4 Material::GetColor(const std::string& property) const
{
    auto it = colorProperties.values.find(property);
    return it == colorProperties.values.end() ? glm::vec4(1.0f) : it->second;
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& property) const
{
    auto it = textureProperties.values.find(property);
    return it == textureProperties.values.end() ? nullptr : it->second;
}

bool Material::HasProperty(const std::string& property) const
{
    return intProperties.values.count(property) || floatProperties.values.count(property) || colorProperties.values.count(property) ||
           textureProperties.values.count(property);
}

void Material::DescribeFields(FieldList& f)
{
    // The change counter is not listed here, so it is not part of the asset form.
    f.Add("name", &Material::name).Optional();
    f.Add("shader", &Material::shaderName).Optional();
    f.Add("ints", &Material::intProperties).Optional();
    f.Add("floats", &Material::floatProperties).Optional();
    f.Add("colors", &Material::colorProperties).Optional();
    f.Add("textures", &Material::textureProperties).Optional();
}

} // namespace crease
